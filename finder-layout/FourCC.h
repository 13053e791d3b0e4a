#pragma once

// A four-character code: record types, data types and view styles of the Finder folder-settings file.

#include <QHashFunctions>
#include <QJsonObject>
#include <QString>
#include <cstdint>
#include <optional>

struct FourCC
{
    std::uint32_t rawValue = 0;

    constexpr FourCC() = default;
    constexpr explicit FourCC(std::uint32_t value)
        : rawValue(value)
    {
    }
    // A code written in the program: exactly four ASCII characters, checked while compiling.
    consteval FourCC(const char (&literal)[5])
        : rawValue(fromLiteral(literal))
    {
    }

    // From text read at run time: present only for exactly four ASCII characters.
    static std::optional<FourCC> fromText(const QString &text);

    // The four bytes as ASCII, most significant first; "????" when a byte is above 0x7F.
    QString text() const;

    QJsonObject toJson() const;
    // Absent when "rawValue" is missing or not an unsigned 32-bit number.
    static std::optional<FourCC> fromJson(const QJsonObject &object);

    friend constexpr bool operator==(FourCC, FourCC) = default;

    static const FourCC null;
    static const FourCC bool_;
    static const FourCC long_;
    static const FourCC shor;
    static const FourCC comp;
    static const FourCC dutc;
    static const FourCC type;
    static const FourCC ustr;
    static const FourCC blob;
    static const FourCC book;
    static const FourCC iconView;
    static const FourCC listView;
    static const FourCC columnView;
    static const FourCC galleryView;

private:
    static consteval std::uint32_t fromLiteral(const char (&literal)[5])
    {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const auto c = static_cast<unsigned char>(literal[i]);
            if (c > 0x7F || literal[i] == '\0')
                throw "a four-character code needs exactly four ASCII characters";
            value = (value << 8) | c;
        }
        if (literal[4] != '\0')
            throw "a four-character code needs exactly four ASCII characters";
        return value;
    }
};

inline constexpr FourCC FourCC::null {std::uint32_t(0)};
inline constexpr FourCC FourCC::bool_ {"bool"};
inline constexpr FourCC FourCC::long_ {"long"};
inline constexpr FourCC FourCC::shor {"shor"};
inline constexpr FourCC FourCC::comp {"comp"};
inline constexpr FourCC FourCC::dutc {"dutc"};
inline constexpr FourCC FourCC::type {"type"};
inline constexpr FourCC FourCC::ustr {"ustr"};
inline constexpr FourCC FourCC::blob {"blob"};
inline constexpr FourCC FourCC::book {"book"};
inline constexpr FourCC FourCC::iconView {"icnv"};
inline constexpr FourCC FourCC::listView {"Nlsv"};
inline constexpr FourCC FourCC::columnView {"clmv"};
inline constexpr FourCC FourCC::galleryView {"Flwv"};

inline size_t qHash(FourCC code, size_t seed = 0) noexcept
{
    return qHash(code.rawValue, seed);
}

template<>
struct std::hash<FourCC>
{
    size_t operator()(FourCC code) const noexcept { return std::hash<std::uint32_t>()(code.rawValue); }
};
