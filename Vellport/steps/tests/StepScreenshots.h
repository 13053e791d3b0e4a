#pragma once

// The step screens' pictures: the canvas's screenshots (build/screenshots, "<name>-light.png" and
// "<name>-dark.png") in the shell's appearance, and a test that fails on any warning of the program's QML.

#include "CanvasScreenshotSupport.h"

class StepScreenshots : public CanvasScreenshots
{
protected:
    void SetUp() override
    {
        CanvasScreenshots::SetUp();
        QGuiApplication::setPalette(appearancePalette(GetParam()));
    }
    void TearDown() override
    {
        CanvasScreenshots::TearDown();
        EXPECT_TRUE(qmlWarnings.warnings().isEmpty()) << qmlWarnings.text();
    }

    QmlWarningTrap qmlWarnings;
};
