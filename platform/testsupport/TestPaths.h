#pragma once

// Where the checkout and the build folder lie, known at run time. Compiled into the test files as macros, these
// absolute paths would make every compile differ between two checkouts, and a second clone could not reuse the
// compile cache; only TestPaths.cpp carries them.

#include <QString>

namespace TestPaths {

// <checkout>/<relative>, e.g. source(u"platform/plist/tests/data").
QString source(const QString &relative);
// <build folder>/<relative>: the programs the build makes for the tests.
QString build(const QString &relative);
// Files written by real tools, read where they lie: <checkout>/../shared/data/<relative>.
QString sharedData(const QString &relative);
// The folder the screenshot tests draw into (<build folder>/screenshots), made if missing.
QString screenshots();

} // namespace TestPaths
