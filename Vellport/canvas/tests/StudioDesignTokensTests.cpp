/*
 * Checks that the design tokens react while the program runs: the background colours to the
 * application palette, and the step animation's length to the reduce-motion switch. A small QML
 * object binds to the tokens, so a test changes the palette or the switch and then reads the bound
 * properties back from C++.
 */
#include "CanvasScreenshotSupport.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Reads the tokens through a QML object, as the views do.
class TokensFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            import Vellport.Canvas
            QtObject {
                readonly property color panel: StudioDesignTokens.surfacePanelBackground
                readonly property color canvas: StudioDesignTokens.surfaceCanvasBackground
                readonly property bool dark: StudioDesignTokens.isDark
                readonly property int stepDuration: StudioDesignTokens.duration(StudioDesignTokens.stepAnimationDuration)
                function setReduceMotion(on) { StudioDesignTokens.reduceMotion = on }
            })",
            QUrl(QStringLiteral("qrc:/tests/Tokens.qml")));
        reader.reset(component.create());
        // create() gives null when the QML fails to load; a fatal failure in SetUp keeps the test
        // body, which dereferences reader, from running.
        ASSERT_NE(reader, nullptr) << component.errorString().toStdString();
    }
    // The palette belongs to the application and outlives the fixture, so it is put back for later
    // tests.
    void TearDown() override { QGuiApplication::setPalette(QPalette()); }

    double grey(const char *property) const
    {
        // One channel stands for the colour, so red is also expected to equal blue and the colour
        // to be opaque.
        const QColor colour = reader->property(property).value<QColor>();
        EXPECT_DOUBLE_EQ(colour.redF(), colour.blueF());
        EXPECT_DOUBLE_EQ(colour.alphaF(), 1.0);
        return colour.redF();
    }

    // Declared before reader, so that reader is destroyed while its engine still exists.
    QQmlEngine engine;
    std::unique_ptr<QObject> reader;
};

// The two backgrounds follow the palette while the program runs, and the sidebar's panel stays a little darker
// than the canvas in both appearances.
TEST_F(TokensFixture, BackgroundsFollowThePalettesLightness)
{
    QGuiApplication::setPalette(paletteFor(false));
    QCoreApplication::processEvents();
    EXPECT_FALSE(reader->property("dark").toBool());
    EXPECT_NEAR(grey("panel"), 0.965, 0.002);
    EXPECT_NEAR(grey("canvas"), 1.0, 0.002);

    QGuiApplication::setPalette(paletteFor(true));
    QCoreApplication::processEvents();
    EXPECT_TRUE(reader->property("dark").toBool());
    EXPECT_NEAR(grey("panel"), 0.075, 0.002);
    EXPECT_NEAR(grey("canvas"), 0.145, 0.002);
}

TEST_F(TokensFixture, ReduceMotionTurnsTheStepAnimationOff)
{
    EXPECT_EQ(reader->property("stepDuration").toInt(), 180);
    // An untyped QML function takes QVariant arguments, so the bool is passed as one.
    QMetaObject::invokeMethod(reader.get(), "setReduceMotion", Q_ARG(QVariant, true));
    EXPECT_EQ(reader->property("stepDuration").toInt(), 0);
    QMetaObject::invokeMethod(reader.get(), "setReduceMotion", Q_ARG(QVariant, false));
    EXPECT_EQ(reader->property("stepDuration").toInt(), 180);
}

} // namespace
