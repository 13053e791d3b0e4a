# Shared target helpers: warnings, precompiled headers and test executables.

include(GoogleTest OPTIONAL)

function(vellport_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(VELLPORT_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Heavy Qt headers once per target instead of once per file.
function(vellport_precompile target)
  target_precompile_headers(${target} PRIVATE
    <QtCore/QObject> <QtCore/QString> <QtCore/QByteArray> <QtCore/QList> <QtCore/QHash>
    <QtCore/QJsonObject> <QtCore/QJsonArray> <QtCore/QJsonDocument> <QtCore/QDir> <QtCore/QFile>
    <QtCore/QFileInfo> <optional> <vector> <memory> <functional>)
endfunction()

# vellport_add_test(<name> SOURCES ... LIBS ...)
# One GoogleTest executable per module; each test case becomes its own CTest entry.
function(vellport_add_test name)
  if(NOT VELLPORT_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} VellportTestSupport GTest::gtest GTest::gmock Qt6::Test)
  vellport_target_defaults(${name})
  vellport_precompile(${name})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()
