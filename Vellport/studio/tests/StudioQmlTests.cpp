// The models as the screens reach them: registered in the Vellport.Studio module, read and called from QML.

#include "ProjectImportViewModel.h"
#include "StudioTestSupport.h"

#include <QCoroQml>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml/QQmlExtensionPlugin>
#include <gtest/gtest.h>

// Links in the module's static plugin, without which the import of Vellport.Studio below would not
// resolve. It has to stand outside the unnamed namespace, where the plugin function it declares
// would get internal linkage and not be found.
Q_IMPORT_QML_PLUGIN(Vellport_StudioPlugin)

namespace {

// Goes both ways across the boundary: bindings copy what the models return into plain properties
// that C++ reads back, and Component.onCompleted writes to the models and starts an asynchronous
// check.
TEST(StudioQml, ScreensReadPropertiesAndCallOperationsFromQml)
{
    // Makes QCoro's task type known to QML, so that the script can call then() on what
    // buildLocalTestCheck returns.
    QCoro::Qml::registerTypes();
    Studio fixture;
    fixture.select(fixture.orbit);
    fixture.answerScans();

    // Declared after the fixture, so the engine and the objects made from it go before the studio
    // they refer to.
    QQmlEngine engine;
    // The engine takes ownership of the provider, hence the plain new.
    engine.addImageProvider(StudioImageStore::providerID, new StudioImageProvider(fixture.studio->imageStore()));
    // Set before the component is created, so the bindings find the name studio when they are
    // first evaluated. The fixture keeps ownership of the model.
    engine.rootContext()->setContextProperty(QStringLiteral("studio"), fixture.studio.get());
    QQmlComponent component(&engine);
    // The script names the app by its ID string and a step by its number, where the C++ tests pass
    // a profile and a StudioStep. A property or method that QML can't reach leaves its binding
    // without the expected value, and the checks below then fail.
    component.setData(R"(
import QtQuick
import Vellport.Studio

QtObject {
    readonly property string app: studio.activeProfileID
    readonly property string readiness: studio.profileReadiness(app).text
    readonly property string readinessColor: studio.profileReadiness(app).color
    readonly property real sidebar: studio.workspaceSidebarWidth
    readonly property string version: studio.releaseNotesVM.targetVersion
    readonly property string schemes: studio.availableSchemes.join(",")
    readonly property bool notaryIdle: studio.signingVM.notaryTestStatus.isIdle
    readonly property bool schemeComplete: studio.stepStatus(1, app).isComplete
    readonly property var check: studio.buildReleasePreFlightCheck(app)
    readonly property string firstShown: check.sortedItems[0].statusTitle
    readonly property bool projectFound: studio.profileFileStatus(app) === undefined
        || studio.profileFileStatus(app).projectExists
    readonly property bool websiteReviewIdle: !studio.websiteChangeReview.isBusy
        && !studio.websiteChangeReview.hasReview && studio.websiteChangeReview.error === ""
    readonly property bool websiteStatusUnknown: studio.websiteRepositoryStatus(app) === undefined
        && studio.websiteAvailableBranches(app).length === 0 && !studio.isRefreshingWebsiteStatus(app)
    readonly property string refreshTitle: studio.websiteStatusRefreshButton(app).title
    readonly property string updatesLabel: studio.updatePublishingReadiness(app).label
    readonly property string branchTitle: studio.publishingBranchChoices(app)[0].title
    property ProjectImportViewModel projectImport: ProjectImportViewModel {}
    property string localCheckVersion: ""

    Component.onCompleted: {
        studio.releaseNotesVM.targetBuild = 7
        studio.selectedScheme = "OrbitKit"
        studio.websiteChangeReview.message = "Publish the site"
        studio.buildLocalTestCheck(app).then(function(result) { localCheckVersion = result.targetVersion })
    }
}
)",
        QUrl());
    std::unique_ptr<QObject> object(component.create());
    // A script that doesn't compile gives a null object; stopping here prints the QML error and
    // keeps the lines below from using it.
    ASSERT_TRUE(object) << component.errorString().toStdString();
    EXPECT_EQ(object->property("app").toString(), fixture.orbit.id.toString(QUuid::WithoutBraces));
    EXPECT_EQ(object->property("readiness").toString(), QStringLiteral("Choose Signing"));
    EXPECT_EQ(object->property("readinessColor").toString(), QStringLiteral("systemOrange"));
    EXPECT_EQ(object->property("sidebar").toDouble(), 240);
    EXPECT_EQ(object->property("version").toString(), QStringLiteral("1.0.0"));
    EXPECT_EQ(object->property("schemes").toString(), QStringLiteral("Orbit,OrbitKit"));
    EXPECT_TRUE(object->property("notaryIdle").toBool());
    EXPECT_TRUE(object->property("schemeComplete").toBool());
    EXPECT_EQ(object->property("firstShown").toString(), QStringLiteral("Warning"));
    // Also true while no file status has been read, since the binding takes undefined as found.
    EXPECT_TRUE(object->property("projectFound").toBool());
    // Component.onCompleted has run by the time create() returns, so what it wrote is in the
    // models without waiting.
    EXPECT_EQ(fixture.studio->releaseNotesVM()->targetBuild(), 7);
    EXPECT_EQ(fixture.studio->selectedScheme(), QStringLiteral("OrbitKit"));
    EXPECT_TRUE(object->property("websiteReviewIdle").toBool());
    EXPECT_TRUE(object->property("websiteStatusUnknown").toBool());
    EXPECT_EQ(object->property("refreshTitle").toString(), QStringLiteral("Refresh status"));
    EXPECT_EQ(object->property("updatesLabel").toString(), QStringLiteral("Public update destination needed"));
    // A choice is offered even though the list of available branches is still empty, and its title
    // says that the branch is unconfirmed.
    EXPECT_EQ(object->property("branchTitle").toString(), QStringLiteral("main (not confirmed on origin)"));
    EXPECT_EQ(fixture.studio->websiteChangeReview()->message(), QStringLiteral("Publish the site"));
    // The callback of then() needs the event loop to run. The property starts empty, so any text
    // in it means that the check has answered.
    ASSERT_TRUE(settle([&] { return !object->property("localCheckVersion").toString().isEmpty(); }));
    EXPECT_EQ(object->property("localCheckVersion").toString(), QStringLiteral("1.0.0"));
}

} // namespace
