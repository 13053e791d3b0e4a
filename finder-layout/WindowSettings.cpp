/*
 * Translates window settings to and from a property-list dictionary, and a window frame to and
 * from its brace text. The frame has no storage of its own: frame() parses windowBounds on each
 * call and setFrame() replaces that text. The reading and writing methods spell out the same keys
 * separately, so a key changed in one must change in the other.
 */
#include "WindowSettings.h"

#include "PlistFields.h"

#include <charconv>

namespace {

// printf's "%.15g", independent of the process locale.
QString formatNumber(double value)
{
    // Fifteen significant digits with sign, point and exponent stay far below 64 characters.
    // to_chars writes no terminating zero, so the length comes from the returned pointer.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

// Separators may come in any number and order, so "{{1, 2}, {3, 4}}" and "1 2 3 4" give the same
// frame.
bool isSkipped(QChar c)
{
    return c == u'{' || c == u'}' || c == u',' || c == u' ';
}

// ASCII digits only; QChar::isDigit() would also accept digits of other scripts.
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The length of the decimal number at `start` (sign, digits, fraction, exponent), or 0 when there is none.
qsizetype numberLength(const QString &text, qsizetype start)
{
    qsizetype i = start;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    // Counts digits on both sides of the point, so "5." and ".5" are numbers while "-" and "." are
    // not.
    qsizetype digits = 0;
    while (i < text.size() && isDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == u'.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0;
    // The exponent belongs to the number only if a digit follows. Looking ahead with j leaves i
    // untouched otherwise, so "12e+" has length 2.
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < text.size() && (text[j] == u'+' || text[j] == u'-'))
            ++j;
        if (j < text.size() && isDigit(text[j])) {
            while (j < text.size() && isDigit(text[j]))
                ++j;
            i = j;
        }
    }
    return i - start;
}

} // namespace

QString WindowSettings::WindowFrame::boundsString() const
{
    return QStringLiteral("{{%1, %2}, {%3, %4}}")
        .arg(formatNumber(originX), formatNumber(originY), formatNumber(width), formatNumber(height));
}

std::optional<WindowSettings::WindowFrame> WindowSettings::WindowFrame::fromBoundsString(const QString &text)
{
    QList<double> numbers;
    qsizetype position = 0;
    while (true) {
        while (position < text.size() && isSkipped(text[position]))
            ++position;
        if (position >= text.size())
            break;
        const qsizetype length = numberLength(text, position);
        // Stepping over one character keeps the loop moving and ignores stray text: "x10" still
        // yields 10.
        if (length == 0) {
            ++position;
            continue;
        }
        numbers.append(QStringView(text).mid(position, length).toDouble());
        position += length;
        // A fifth number already rules the text out, so the rest is not scanned.
        if (numbers.size() > 4)
            return std::nullopt;
    }
    if (numbers.size() != 4)
        return std::nullopt;
    return WindowFrame {numbers[0], numbers[1], numbers[2], numbers[3]};
}

std::optional<WindowSettings::WindowFrame> WindowSettings::frame() const
{
    return windowBounds ? WindowFrame::fromBoundsString(*windowBounds) : std::nullopt;
}

// An empty frame removes the text itself, so frame() is absent afterwards too.
void WindowSettings::setFrame(const std::optional<WindowFrame> &frame)
{
    windowBounds = frame ? std::optional<QString>(frame->boundsString()) : std::nullopt;
}

TesseraPlistValue WindowSettings::propertyList() const
{
    using PlistFields::write;
    TesseraPlistValue dictionary = TesseraPlistValue::dictionary();
    write(dictionary, "WindowBounds", windowBounds);
    write(dictionary, "SidebarWidth", sidebarWidth);
    write(dictionary, "ContainerShowSidebar", containerShowSidebar);
    write(dictionary, "ShowSidebar", showSidebar);
    write(dictionary, "ShowTabView", showTabView);
    write(dictionary, "ShowToolbar", showToolbar);
    write(dictionary, "ShowStatusBar", showStatusBar);
    write(dictionary, "ShowPathbar", showPathBar);
    write(dictionary, "ViewStyle", viewStyle);
    write(dictionary, "TargetURL", targetURL);
    // An empty path leaves the key out, and reading a dictionary without the key gives an empty
    // path again.
    if (!targetPath.isEmpty()) {
        TesseraPlistValue::Array elements;
        for (const QString &component : targetPath)
            elements.push_back(TesseraPlistValue::string(component));
        dictionary.insert(QStringLiteral("TargetPath"), TesseraPlistValue::array(std::move(elements)));
    }
    return dictionary;
}

std::optional<WindowSettings> WindowSettings::fromPropertyList(const TesseraPlistValue &value)
{
    using namespace PlistFields;
    if (!value.toDictionary())
        return std::nullopt;
    WindowSettings settings;
    settings.windowBounds = readString(value, "WindowBounds");
    settings.sidebarWidth = readDouble(value, "SidebarWidth");
    settings.containerShowSidebar = readBool(value, "ContainerShowSidebar");
    settings.showSidebar = readBool(value, "ShowSidebar");
    settings.showTabView = readBool(value, "ShowTabView");
    settings.showToolbar = readBool(value, "ShowToolbar");
    settings.showStatusBar = readBool(value, "ShowStatusBar");
    settings.showPathBar = readBool(value, "ShowPathbar");
    settings.viewStyle = readString(value, "ViewStyle");
    settings.targetURL = readString(value, "TargetURL");
    if (const TesseraPlistValue *path = value.value(QStringLiteral("TargetPath")); path && path->toArray()) {
        QStringList components;
        for (const TesseraPlistValue &element : *path->toArray()) {
            const auto text = element.toString();
            // One element that is not a string discards the whole path: "a", 5, "b" gives an empty
            // list, not the shortened path "a".
            if (!text) {
                components.clear();
                break;
            }
            components.append(*text);
        }
        settings.targetPath = components;
    }
    return settings;
}
