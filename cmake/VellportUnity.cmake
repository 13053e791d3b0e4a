# Unity builds: each of our targets compiles its C++ files in batches of at most VELLPORT_UNITY_BATCH_SIZE, one
# compiler run per batch, so the heavy Qt, QCoro and GoogleTest headers are parsed once per batch instead of once
# per file.
#
# The batch files are written by hand rather than by CMake's UNITY_BUILD because CMake's include every file by its
# absolute path: a second checkout in another folder would then compile different text and miss the compile cache.
# Ours include each file by its path relative to the batch file, which is the same in every checkout.
#
# Files of one target share a batch, so a name that is local to a file (anonymous namespace, static function,
# file-scope using-declaration, macro) must not clash with one in another file of the same target: see
# docs/architecture.md. The compiled QML of a module (one generated file per QML file, each in its own namespace) is
# batched the same way; the other generated sources (moc, QML type registrations, resources) are left alone.

option(VELLPORT_UNITY_BUILD "Compile each target's C++ files in batches (much faster clean builds)" ON)
set(VELLPORT_UNITY_BATCH_SIZE 16 CACHE STRING "Largest number of C++ files compiled together in a unity build")

# Marks a target for batching; the batches are written once every source has been added (vellport_unity_finish).
function(vellport_unity target)
  if(VELLPORT_UNITY_BUILD)
    set_property(GLOBAL APPEND PROPERTY VELLPORT_UNITY_TARGETS ${target})
  endif()
endfunction()

# Whether <file> of <target> may go into a batch: our own .cpp files without flags of their own.
function(_vellport_unity_batchable target file result)
  set(${result} FALSE PARENT_SCOPE)
  if(NOT file MATCHES "\\.cpp$" OR file MATCHES "\\$<")
    return()
  endif()
  cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${file}" NORMALIZE in_source)
  cmake_path(IS_PREFIX PROJECT_BINARY_DIR "${file}" NORMALIZE in_build)
  if(NOT in_source OR in_build)
    return()
  endif()
  foreach(property GENERATED HEADER_FILE_ONLY SKIP_UNITY_BUILD_INCLUSION COMPILE_DEFINITIONS COMPILE_OPTIONS
          COMPILE_FLAGS INCLUDE_DIRECTORIES)
    get_source_file_property(value "${file}" TARGET_DIRECTORY ${target} ${property})
    if(value)
      return()
    endif()
  endforeach()
  set(${result} TRUE PARENT_SCOPE)
endfunction()

# Writes the batches of <files> of <target> into <unity_dir> and compiles them in place of the files they include.
function(_vellport_unity_write_batches target unity_dir files)
  list(LENGTH files count)
  # Batches of even size, in the order the files are listed, so a new file moves few others.
  math(EXPR batches "(${count} + ${VELLPORT_UNITY_BATCH_SIZE} - 1) / ${VELLPORT_UNITY_BATCH_SIZE}")
  set(unity_files)
  set(first 0)
  foreach(batch RANGE 1 ${batches})
    math(EXPR last "${count} * ${batch} / ${batches} - 1")
    set(content "// Unity batch ${batch} of ${batches} of ${target}, written by cmake/VellportUnity.cmake.\n")
    foreach(index RANGE ${first} ${last})
      list(GET files ${index} file)
      file(RELATIVE_PATH relative "${unity_dir}" "${file}")
      string(APPEND content "#include \"${relative}\"\n")
    endforeach()
    math(EXPR first "${last} + 1")
    set(unity_file "${unity_dir}/unity_${batch}.cpp")
    # Rewritten only when it changes, so a re-configure rebuilds nothing.
    set(old_content "")
    if(EXISTS "${unity_file}")
      file(READ "${unity_file}" old_content)
    endif()
    if(NOT old_content STREQUAL content)
      file(WRITE "${unity_file}" "${content}")
    endif()
    list(APPEND unity_files "${unity_file}")
  endforeach()
  set_source_files_properties(${files} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
  set_source_files_properties(${unity_files} TARGET_DIRECTORY ${target} PROPERTIES SKIP_AUTOGEN ON)
  target_sources(${target} PRIVATE ${unity_files})
endfunction()

# Writes the batch files of every marked target and compiles them in place of the files they include.
function(vellport_unity_finish)
  get_property(targets GLOBAL PROPERTY VELLPORT_UNITY_TARGETS)
  list(REMOVE_DUPLICATES targets)
  foreach(target IN LISTS targets)
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    get_target_property(binary_dir ${target} BINARY_DIR)
    set(files)
    foreach(source IN LISTS sources)
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${source_dir}" NORMALIZE OUTPUT_VARIABLE file)
      _vellport_unity_batchable(${target} "${file}" batchable)
      if(batchable)
        list(APPEND files "${file}")
      endif()
    endforeach()
    list(REMOVE_DUPLICATES files)
    list(LENGTH files count)
    if(count GREATER 1)
      _vellport_unity_write_batches(${target} "${binary_dir}/${target}_unity" "${files}")
    endif()

    # The compiled QML of a module: one generated file per QML file, each in a namespace of its own, most of each
    # compile being the same Qt headers.
    set(qml_caches)
    foreach(source IN LISTS sources)
      if(source MATCHES "/\\.rcc/qmlcache/.*_(qml|js|mjs)\\.cpp$")
        list(APPEND qml_caches "${source}")
      endif()
    endforeach()
    list(REMOVE_DUPLICATES qml_caches)
    list(LENGTH qml_caches qml_cache_count)
    if(qml_cache_count GREATER 1)
      _vellport_unity_write_batches(${target} "${binary_dir}/${target}_qmlcache_unity" "${qml_caches}")
    endif()
  endforeach()
endfunction()
