#include "CanvasScreenshotSupport.h"

#include <QFont>
#include <QQmlComponent>
#include <QQmlEngine>
#include <gtest/gtest.h>
#include <memory>

namespace {

// One StudioText made from QML, as a view writes it.
std::unique_ptr<QObject> makeText(QQmlEngine &engine, const QByteArray &properties)
{
    QQmlComponent component(&engine);
    component.setData(
        "import QtQuick\nimport Vellport.Canvas\nStudioText {\n    property bool flag: false\n" + properties + "\n}\n",
        QUrl(QStringLiteral("qrc:/tests/StudioTextWeight.qml")));
    std::unique_ptr<QObject> text(component.create());
    EXPECT_NE(text, nullptr) << component.errorString().toStdString();
    return text;
}

int weightOf(const QObject *text)
{
    return text ? text->property("font").value<QFont>().weight() : -1;
}

// The style gives the weight unless the text is given one where it is used: `font.bold: true` draws bold in
// every style (the style's own weight used to overwrite it), `font.weight` sets any weight.
TEST(StudioText, FollowsBoldAndAGivenWeightOverTheStylesWeight)
{
    struct Case
    {
        const char *properties;
        QFont::Weight weight;
    };
    const Case cases[] = {
        {"", QFont::Normal},
        {"textStyle: \"headline\"", QFont::DemiBold},
        {"font.bold: true", QFont::Bold},
        {"textStyle: \"caption\"; font.bold: true", QFont::Bold},
        {"textStyle: \"subheadline\"; font.bold: true", QFont::Bold},
        {"textStyle: \"headline\"; font.bold: true", QFont::Bold},
        {"textStyle: \"caption\"; font.bold: true; font.pixelSize: 20; font.family: \"monospace\"", QFont::Bold},
        {"font.bold: !flag", QFont::Bold},
        {"font.weight: Font.Medium", QFont::Medium},
        {"textStyle: \"headline\"; font.weight: Font.Medium", QFont::Medium},
        {"textStyle: \"caption\"; font.weight: flag ? Font.Normal : Font.Black", QFont::Black},
    };
    QmlWarningTrap warnings;
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    for (const Case &c : cases) {
        const std::unique_ptr<QObject> text = makeText(engine, c.properties);
        EXPECT_EQ(weightOf(text.get()), c.weight) << c.properties;
    }
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.text();
}

// A bold that comes and goes, and a style that changes, leave the weight each state asks for, without the
// weight's binding running inside its own update (which Qt reports as a binding loop).
TEST(StudioText, KeepsTheRightWeightAsBoldAndTheStyleChange)
{
    QmlWarningTrap warnings;
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    for (const char *style : {"body", "headline"}) {
        SCOPED_TRACE(style);
        const QFont::Weight own = QByteArray(style) == "headline" ? QFont::DemiBold : QFont::Normal;
        const std::unique_ptr<QObject> text
            = makeText(engine, QByteArray("textStyle: \"") + style + "\"; font.bold: flag");
        EXPECT_EQ(weightOf(text.get()), own);
        text->setProperty("flag", true);
        EXPECT_EQ(weightOf(text.get()), QFont::Bold);
        text->setProperty("flag", false);
        EXPECT_EQ(weightOf(text.get()), own);
    }

    const std::unique_ptr<QObject> bold = makeText(engine, "font.bold: true");
    bold->setProperty("textStyle", QStringLiteral("headline"));
    EXPECT_EQ(weightOf(bold.get()), QFont::Bold);
    bold->setProperty("textStyle", QStringLiteral("caption"));
    EXPECT_EQ(weightOf(bold.get()), QFont::Bold);

    const std::unique_ptr<QObject> plain = makeText(engine, "textStyle: \"headline\"");
    plain->setProperty("textStyle", QStringLiteral("body"));
    EXPECT_EQ(weightOf(plain.get()), QFont::Normal);
    plain->setProperty("textStyle", QStringLiteral("headline"));
    EXPECT_EQ(weightOf(plain.get()), QFont::DemiBold);
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.text();
}

} // namespace
