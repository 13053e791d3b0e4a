/*
 * Carries a record's four-character code together with a flag telling whether it is treated as
 * custom. Types come from fromFourCC, which looks the code up, from custom(), which does not, or
 * from the constants, which are marked as named. Equality and hashing read the code alone, while
 * displayName and the size checks also read the flag, so two equal types can answer those
 * differently.
 */
#pragma once

// What a record of the folder-settings file says: one of the Finder's named record types or any other
// four-character code, kept as a custom type. Types are equal when their codes are equal.

#include "FourCC.h"

#include <QString>

class RecordType
{
public:
    // The named type of that code, else a custom type carrying it.
    static RecordType fromFourCC(FourCC code);
    // Skips the lookup, so even a named code stays custom: custom("Iloc") equals iconLocation but
    // reports isCustom() as true.
    static RecordType custom(FourCC code) { return RecordType(code, true); }

    FourCC fourCC() const { return m_code; }
    bool isCustom() const { return m_custom; }
    // For a custom type, or a code without a table entry, this is the same string as text().
    QString displayName() const;
    // The code's text ("Iloc"), not the display name.
    QString text() const { return m_code.text(); }
    bool isSizeType() const;
    // True only for types that isSizeType() also accepts.
    bool isLegacySizeType() const;

    friend bool operator==(const RecordType &a, const RecordType &b) { return a.m_code == b.m_code; }

    // Only declared here, because the class is still incomplete inside its own body and cannot
    // hold a constexpr member of its own type; the values follow the class. A new constant needs
    // its code in the table of RecordType.cpp too, or fromFourCC would return that code as custom
    // and displayName would give the bare code.
    static const RecordType iconViewOptionsFlag;
    static const RecordType iconLocation;
    static const RecordType listViewOptionsFlag;
    static const RecordType browserWindowSettings;
    static const RecordType textClipping;
    static const RecordType spotlightComment;
    static const RecordType desktopIconLocation;
    static const RecordType subdirectoryDisclosed;
    static const RecordType extensionHidden;
    static const RecordType finderWindowInfo;
    static const RecordType finderWindowSidebarWidth;
    static const RecordType finderWindowVerticalHeight;
    static const RecordType galleryViewProperties;
    static const RecordType group;
    static const RecordType iconViewGridOffset;
    static const RecordType iconViewScrollPosition;
    static const RecordType iconViewOptions;
    static const RecordType iconViewProperties;
    static const RecordType iconViewTextSize;
    static const RecordType info;
    static const RecordType logicalSize;
    static const RecordType logicalSizeLegacy;
    static const RecordType listViewScrollPosition;
    static const RecordType listViewOptions;
    static const RecordType listViewColumns;
    // Its code differs from that of listViewPropertiesAlternate only in the case of the last
    // letter, "lsvp" against "lsvP".
    static const RecordType listViewProperties;
    static const RecordType listViewPropertiesAlternate;
    static const RecordType listViewTextSize;
    static const RecordType modificationDate;
    static const RecordType modificationDateAlternate;
    static const RecordType physicalSize;
    static const RecordType physicalSizeLegacy;
    static const RecordType trashPutBackLocation;
    static const RecordType trashPutBackName;
    static const RecordType viewSortVersion;
    static const RecordType viewStyle;

private:
    // Stores the flag as given, without consulting the table; being private, it leaves outside
    // code only fromFourCC, custom() and the constants. It also suppresses the default
    // constructor, so a type cannot be made without a code.
    constexpr RecordType(FourCC code, bool custom)
        : m_code(code)
        , m_custom(custom)
    {
    }

    FourCC m_code;
    bool m_custom = false;
};

// Being inline, these definitions can be included by several source files that then share one
// object each; constexpr fixes the values at compile time, so other static initialisers can read
// them whatever order they run in.
inline constexpr RecordType RecordType::iconViewOptionsFlag {FourCC("ICVO"), false};
inline constexpr RecordType RecordType::iconLocation {FourCC("Iloc"), false};
inline constexpr RecordType RecordType::listViewOptionsFlag {FourCC("LSVO"), false};
inline constexpr RecordType RecordType::browserWindowSettings {FourCC("bwsp"), false};
inline constexpr RecordType RecordType::textClipping {FourCC("clip"), false};
inline constexpr RecordType RecordType::spotlightComment {FourCC("cmmt"), false};
inline constexpr RecordType RecordType::desktopIconLocation {FourCC("dilc"), false};
inline constexpr RecordType RecordType::subdirectoryDisclosed {FourCC("dscl"), false};
inline constexpr RecordType RecordType::extensionHidden {FourCC("extn"), false};
inline constexpr RecordType RecordType::finderWindowInfo {FourCC("fwi0"), false};
inline constexpr RecordType RecordType::finderWindowSidebarWidth {FourCC("fwsw"), false};
inline constexpr RecordType RecordType::finderWindowVerticalHeight {FourCC("fwvh"), false};
inline constexpr RecordType RecordType::galleryViewProperties {FourCC("glvp"), false};
inline constexpr RecordType RecordType::group {FourCC("GRP0"), false};
inline constexpr RecordType RecordType::iconViewGridOffset {FourCC("icgo"), false};
inline constexpr RecordType RecordType::iconViewScrollPosition {FourCC("icsp"), false};
inline constexpr RecordType RecordType::iconViewOptions {FourCC("icvo"), false};
inline constexpr RecordType RecordType::iconViewProperties {FourCC("icvp"), false};
inline constexpr RecordType RecordType::iconViewTextSize {FourCC("icvt"), false};
inline constexpr RecordType RecordType::info {FourCC("info"), false};
inline constexpr RecordType RecordType::logicalSize {FourCC("lg1S"), false};
inline constexpr RecordType RecordType::logicalSizeLegacy {FourCC("logS"), false};
inline constexpr RecordType RecordType::listViewScrollPosition {FourCC("lssp"), false};
inline constexpr RecordType RecordType::listViewOptions {FourCC("lsvo"), false};
inline constexpr RecordType RecordType::listViewColumns {FourCC("lsvC"), false};
inline constexpr RecordType RecordType::listViewProperties {FourCC("lsvp"), false};
inline constexpr RecordType RecordType::listViewPropertiesAlternate {FourCC("lsvP"), false};
inline constexpr RecordType RecordType::listViewTextSize {FourCC("lsvt"), false};
inline constexpr RecordType RecordType::modificationDate {FourCC("modD"), false};
inline constexpr RecordType RecordType::modificationDateAlternate {FourCC("moDD"), false};
inline constexpr RecordType RecordType::physicalSize {FourCC("phyS"), false};
inline constexpr RecordType RecordType::physicalSizeLegacy {FourCC("ph1S"), false};
inline constexpr RecordType RecordType::trashPutBackLocation {FourCC("ptbL"), false};
inline constexpr RecordType RecordType::trashPutBackName {FourCC("ptbN"), false};
inline constexpr RecordType RecordType::viewSortVersion {FourCC("vSrn"), false};
inline constexpr RecordType RecordType::viewStyle {FourCC("vstl"), false};

// Hashes the code alone to agree with operator==: equal types must hash alike, or a QHash or QSet
// could hold custom("Iloc") and iconLocation as separate keys.
inline size_t qHash(const RecordType &type, size_t seed = 0) noexcept
{
    return qHash(type.fourCC(), seed);
}
