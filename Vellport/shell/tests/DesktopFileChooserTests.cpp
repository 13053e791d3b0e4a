#include "DesktopFileChooser.h"
#include "PrivateSessionBus.h"
#include "TestPaths.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

QString portalFixture()
{
    return TestPaths::build(QStringLiteral("Vellport/shell/file_chooser_portal_fixture"));
}

// Sets an environment variable for one test and puts back what it was.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char *name, const QByteArray &value)
        : m_name(name)
        , m_was(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt)
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedEnvironment()
    {
        if (m_was)
            qputenv(m_name, *m_was);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    std::optional<QByteArray> m_was;
};

} // namespace

struct BusCase
{
    const char *name;
    // The fake portal's arguments; none: the bus has no portal.
    std::optional<QStringList> portal;
    bool answers;
    // How long the portal is waited for.
    std::chrono::milliseconds wait = std::chrono::seconds(10);
};

class DesktopFileChooserBus : public testing::TestWithParam<BusCase>
{
};

void PrintTo(const BusCase &bus, std::ostream *out)
{
    *out << bus.name;
}

// The portal's theme is asked for only where a file chooser answers that can choose folders; a portal that never
// answers is no portal once the start's wait for it is over.
TEST_P(DesktopFileChooserBus, ThePortalAnswersOnlyWithAFileChooserForFolders)
{
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.isUp());
    if (GetParam().portal) {
        ASSERT_TRUE(bus.start(portalFixture(), *GetParam().portal));
    }
    EXPECT_EQ(DesktopFileChooser::portalAnswers(bus.address(), GetParam().wait), GetParam().answers);
}

INSTANTIATE_TEST_SUITE_P(Buses, DesktopFileChooserBus,
    testing::Values(BusCase {"PortalWithAFileChooser", QStringList {}, true}, BusCase {"NoPortal", std::nullopt, false},
        BusCase {"PortalWithoutAFileChooser", QStringList {QStringLiteral("--no-file-chooser")}, false},
        BusCase {"FileChooserThatCannotChooseFolders", QStringList {QStringLiteral("--version=2")}, false},
        BusCase {"SilentPortal", QStringList {QStringLiteral("--silent")}, false, DesktopFileChooser::portalWait}),
    [](const testing::TestParamInfo<BusCase> &info) { return std::string(info.param.name); });

TEST(DesktopFileChooser, NoSessionBusIsNoPortal)
{
    EXPECT_FALSE(DesktopFileChooser::portalAnswers(QString(), std::chrono::seconds(1)));
    const ScopedEnvironment noAddress("DBUS_SESSION_BUS_ADDRESS", QByteArray());
    const ScopedEnvironment noRuntime("XDG_RUNTIME_DIR", QByteArray());
    EXPECT_EQ(DesktopFileChooser::sessionBusAddress(), QString());
}

// At the start: with a portal on the session bus the portal's theme is asked for, for this process only (it is
// taken back once the application object has read it, here at once); without one, or with one that never answers,
// nothing is; and a theme of the user's own keeps, whatever the bus offers.
TEST(DesktopFileChooser, TheStartAsksForThePortalsThemeUnlessTheUserChoseOne)
{
    PrivateSessionBus withPortal;
    ASSERT_TRUE(withPortal.isUp());
    ASSERT_TRUE(withPortal.start(portalFixture()));
    PrivateSessionBus without;
    ASSERT_TRUE(without.isUp());
    PrivateSessionBus silent;
    ASSERT_TRUE(silent.isUp());
    ASSERT_TRUE(silent.start(portalFixture(), {QStringLiteral("--silent")}));

    {
        const ScopedEnvironment bus("DBUS_SESSION_BUS_ADDRESS", withPortal.address().toUtf8());
        const ScopedEnvironment theme("QT_QPA_PLATFORMTHEME", QByteArray());
        EXPECT_EQ(DesktopFileChooser::choosePlatformTheme(std::chrono::seconds(10)), QByteArray("xdgdesktopportal"));
        EXPECT_FALSE(qEnvironmentVariableIsSet("QT_QPA_PLATFORMTHEME"));
    }
    for (const PrivateSessionBus *none : {&without, &silent}) {
        const ScopedEnvironment bus("DBUS_SESSION_BUS_ADDRESS", none->address().toUtf8());
        const ScopedEnvironment theme("QT_QPA_PLATFORMTHEME", QByteArray());
        EXPECT_EQ(DesktopFileChooser::choosePlatformTheme(), QByteArray());
        EXPECT_FALSE(qEnvironmentVariableIsSet("QT_QPA_PLATFORMTHEME"));
    }
    {
        const ScopedEnvironment bus("DBUS_SESSION_BUS_ADDRESS", withPortal.address().toUtf8());
        const ScopedEnvironment theme("QT_QPA_PLATFORMTHEME", "gtk3");
        EXPECT_EQ(DesktopFileChooser::choosePlatformTheme(), QByteArray());
        EXPECT_EQ(qgetenv("QT_QPA_PLATFORMTHEME"), QByteArray("gtk3"));
    }
}
