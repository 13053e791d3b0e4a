/*
 * Sorts four-character codes into named and custom types and gives both a text to show. One table
 * holds the named codes: fromFourCC searches it to set the custom flag, and displayName searches
 * it again for the wording, since a type stores only its code and flag. The size checks compare
 * codes directly, without the table.
 */
#include "RecordType.h"

#include <array>

namespace {

struct NamedType
{
    FourCC code;
    // Read with fromLatin1, one character per byte, so a UTF-8 accent here would show as two
    // characters.
    const char *displayName;
};

// Declaration order of the named types.
constexpr std::array<NamedType, 36> kNamedTypes {{
    {"ICVO", "Icon View Options Flag"},
    {"Iloc", "Icon Location"},
    {"LSVO", "List View Options Flag"},
    {"bwsp", "Browser Window Settings"},
    {"clip", "Text Clipping"},
    {"cmmt", "Spotlight Comment"},
    {"dilc", "Desktop Icon Location"},
    {"dscl", "Subdirectory Disclosed"},
    {"extn", "Extension Hidden"},
    {"fwi0", "Finder Window Info"},
    {"fwsw", "Finder Window Sidebar Width"},
    {"fwvh", "Finder Window Vertical Height"},
    {"glvp", "Gallery View Properties"},
    {"GRP0", "Group"},
    {"icgo", "Icon View Grid Offset"},
    {"icsp", "Icon View Scroll Position"},
    {"icvo", "Icon View Options"},
    {"icvp", "Icon View Properties"},
    {"icvt", "Icon View Text Size"},
    {"info", "Info"},
    {"lg1S", "Logical Size"},
    {"logS", "Logical Size (Legacy)"},
    {"lssp", "List View Scroll Position"},
    {"lsvo", "List View Options"},
    {"lsvC", "List View Columns"},
    {"lsvp", "List View Properties"},
    {"lsvP", "List View Properties (Alternate)"},
    {"lsvt", "List View Text Size"},
    {"modD", "Modification Date"},
    {"moDD", "Modification Date (Alternate)"},
    {"phyS", "Physical Size"},
    {"ph1S", "Physical Size (Legacy)"},
    {"ptbL", "Trash Put Back Location"},
    {"ptbN", "Trash Put Back Name"},
    {"vSrn", "View Sort Version"},
    {"vstl", "View Style"},
}};

// Returns a pointer into the static table, or null for an unlisted code; the first match wins.
const NamedType *namedType(FourCC code)
{
    for (const NamedType &type : kNamedTypes) {
        if (type.code == code)
            return &type;
    }
    return nullptr;
}

} // namespace


RecordType RecordType::fromFourCC(FourCC code)
{
    return RecordType(code, namedType(code) == nullptr);
}

QString RecordType::displayName() const
{
    // The flag decides before the table does: custom("Iloc") shows "Iloc", while
    // fromFourCC("Iloc") shows "Icon Location".
    if (!m_custom) {
        if (const NamedType *type = namedType(m_code))
            return QString::fromLatin1(type->displayName);
    }
    return m_code.text();
}

bool RecordType::isSizeType() const
{
    // A type made with custom() fails here even when its code is "lg1S", although it equals
    // logicalSize.
    return !m_custom
        && (m_code == FourCC("lg1S") || m_code == FourCC("logS") || m_code == FourCC("phyS")
            || m_code == FourCC("ph1S"));
}

bool RecordType::isLegacySizeType() const
{
    return !m_custom && (m_code == FourCC("logS") || m_code == FourCC("ph1S"));
}
