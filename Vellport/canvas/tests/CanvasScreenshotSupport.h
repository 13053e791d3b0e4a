#pragma once

// Draws views into the build folder's "screenshots" folder in the light and the dark palette: a window loaded from
// QML text, drawn once it has settled and saved as "<name>-light.png" or "<name>-dark.png".

#include "CanvasTestSupport.h"
#include "SettledScreenshot.h"
#include "SheetDrawingChecks.h"
#include "TestPaths.h"
#include "WindowScreenshot.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <utility>

// Collects, while it lives, the warnings and errors that name one of the program's QML files (their addresses begin
// with "qrc:/"): a binding that fails or a view that cannot be made shows up only so. One at a time.
class QmlWarningTrap
{
public:
    QmlWarningTrap()
    {
        s_warnings.clear();
        s_previous = qInstallMessageHandler(&collect);
    }
    ~QmlWarningTrap() { qInstallMessageHandler(s_previous); }
    QmlWarningTrap(const QmlWarningTrap &) = delete;
    QmlWarningTrap &operator=(const QmlWarningTrap &) = delete;

    const QStringList &warnings() const { return s_warnings; }
    QStringList take() { return std::exchange(s_warnings, {}); }
    std::string text() const { return s_warnings.join(QLatin1Char('\n')).toStdString(); }

private:
    static void collect(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (type != QtDebugMsg && type != QtInfoMsg && message.contains(QLatin1String("qrc:/")))
            s_warnings.append(message);
        s_previous(type, context, message);
    }

    static inline QStringList s_warnings;
    static inline QtMessageHandler s_previous = nullptr;
};

inline QPalette paletteFor(bool dark)
{
    QPalette palette;
    const QColor window = dark ? QColor(0x32, 0x32, 0x32) : QColor(0xec, 0xec, 0xec);
    const QColor base = dark ? QColor(0x1e, 0x1e, 0x1e) : QColor(Qt::white);
    const QColor text = dark ? QColor(0xf2, 0xf2, 0xf2) : QColor(0x1d, 0x1d, 0x1f);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Window, window);
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::Base, base);
        palette.setColor(group, QPalette::AlternateBase, window);
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::Button, dark ? QColor(0x3c, 0x3c, 0x3c) : QColor(0xf6, 0xf6, 0xf6));
        palette.setColor(group, QPalette::ButtonText, text);
        palette.setColor(group, QPalette::Highlight, QColor(68, 119, 230));
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
        palette.setColor(group, QPalette::ToolTipBase, base);
        palette.setColor(group, QPalette::ToolTipText, text);
        palette.setColor(group, QPalette::PlaceholderText, dark ? QColor(0x8e, 0x8e, 0x93) : QColor(0x8e, 0x8e, 0x93));
    }
    return palette;
}

// The canvas screenshots' light and dark appearance, with the bevel shades the shell's framed controls draw with
// and greyed disabled text.
inline QPalette appearancePalette(bool dark)
{
    QPalette palette = paletteFor(dark);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Light, dark ? QColor(0x55, 0x55, 0x58) : QColor(Qt::white));
        palette.setColor(group, QPalette::Midlight, dark ? QColor(0x48, 0x48, 0x4B) : QColor(0xE3, 0xE3, 0xE3));
        palette.setColor(group, QPalette::Mid, dark ? QColor(0x50, 0x50, 0x52) : QColor(0xB8, 0xB8, 0xB8));
        palette.setColor(group, QPalette::Dark, dark ? QColor(0x20, 0x20, 0x22) : QColor(0x9F, 0x9F, 0x9F));
        palette.setColor(group, QPalette::Shadow, Qt::black);
    }
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, QColor(0x80, 0x80, 0x80));
    return palette;
}

// An app icon of the kind a Mac app has: a rounded square with a gradient and a letter.
inline QString writeIcon(const QString &folder, const QString &name, QColor top, QColor bottom)
{
    QImage image(128, 128, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 0, 128);
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter.setBrush(gradient);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(4, 4, 120, 120), 28, 28);
    painter.setPen(Qt::white);
    QFont font(QStringLiteral("Inter"));
    font.setPixelSize(64);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRectF(0, 0, 128, 128), Qt::AlignCenter, name.left(1));
    painter.end();
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    image.save(path);
    return QUrl::fromLocalFile(path).toString();
}

class CanvasScreenshots : public ::testing::TestWithParam<bool>
{
protected:
    static void SetUpTestSuite() { QQuickStyle::setStyle(QStringLiteral("Fusion")); }

    void SetUp() override
    {
        QGuiApplication::setPalette(paletteFor(GetParam()));
        QGuiApplication::setFont(QFont(QStringLiteral("Inter"), 10));
    }
    void TearDown() override { QGuiApplication::setPalette(QPalette()); }

public:
    // Loads the window and saves its picture, once it has settled (SettledScreenshot), as "<name>-light.png" or
    // "<name>-dark.png". `afterLoad` runs once the window has shown its first frame (it finds the window in
    // `shownWindow`); the picture is taken after it. The picture waits for the reads of the objects handed in as
    // properties, except those named in `held`, which the test holds on purpose.
    QImage shoot(const QString &name, const QByteArray &qml, const QVariantMap &properties = {},
        const std::function<void()> &afterLoad = {}, const QStringList &held = {})
    {
        QQmlApplicationEngine engine;
        // The application's QML modules live in its resources.
        engine.addImportPath(QStringLiteral("qrc:/"));
        engine.setInitialProperties(properties);
        engine.loadData(qml, QUrl(QStringLiteral("qrc:/screenshots/") + name + QStringLiteral(".qml")));
        EXPECT_EQ(engine.rootObjects().size(), 1) << name.toStdString();
        if (engine.rootObjects().isEmpty())
            return {};
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
        EXPECT_NE(window, nullptr);
        if (afterLoad) {
            WindowScreenshot::grabWhenRendered(window);
            shownWindow = window;
            afterLoad();
            shownWindow = nullptr;
        }
        QList<QObject *> models;
        for (const QVariant &value : properties) {
            if (QObject *model = value.value<QObject *>())
                models.append(model);
        }
        const QImage frame = SettledScreenshot::frame(window, models, held);
        if (!frame.isNull())
            SheetDrawingChecks::expectSheetsDrawnWhole(window, frame);
        const QString path = TestPaths::screenshots() + QLatin1Char('/') + name
            + (GetParam() ? QStringLiteral("-dark.png") : QStringLiteral("-light.png"));
        EXPECT_TRUE(WindowScreenshot::save(frame, path)) << path.toStdString();
        EXPECT_TRUE(isVaried(frame)) << name.toStdString();
        return frame;
    }

    QQuickWindow *shownWindow = nullptr;

protected:
    static bool isVaried(const QImage &frame)
    {
        if (frame.isNull())
            return false;
        const QRgb first = frame.pixel(0, 0);
        for (int y = 0; y < frame.height(); y += 5)
            for (int x = 0; x < frame.width(); x += 5)
                if (frame.pixel(x, y) != first)
                    return true;
        return false;
    }

    QTemporaryDir folder;
};

// The canvas's screenshots, failing on any warning a QML file of the program gives while they are drawn.
class CheckedCanvasScreenshots : public CanvasScreenshots
{
protected:
    void SetUp() override
    {
        CanvasScreenshots::SetUp();
        m_qmlWarnings.emplace();
    }
    void TearDown() override
    {
        const QStringList warnings = m_qmlWarnings->take();
        m_qmlWarnings.reset();
        CanvasScreenshots::TearDown();
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
    }

private:
    std::optional<QmlWarningTrap> m_qmlWarnings;
};
