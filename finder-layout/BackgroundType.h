/*
 * Holds one background setting as a value without setters. The constructor is private, so a value
 * is made through one of three named functions, each of which fills only the fields of its kind
 * and leaves the rest at zero or empty. That lets equality and qHash run over all fields without
 * looking at the kind.
 */
#pragma once

// What a folder's icon view shows behind the icons: Finder's default, a plain colour or a picture named by
// an alias record.

#include "FieldHash.h"

#include <QByteArray>

class BackgroundType
{
public:
    enum class Kind { default_, color, picture };

    static BackgroundType defaultBackground() { return BackgroundType(Kind::default_); }
    // The components are stored as given, with no check of their range.
    static BackgroundType color(double red, double green, double blue)
    {
        BackgroundType background(Kind::color);
        background.m_red = red;
        background.m_green = green;
        background.m_blue = blue;
        return background;
    }
    static BackgroundType picture(QByteArray aliasData)
    {
        BackgroundType background(Kind::picture);
        background.m_aliasData = std::move(aliasData);
        return background;
    }

    // The getters do not check the kind: red() of a picture is simply 0, so callers look at kind()
    // first.
    Kind kind() const { return m_kind; }
    double red() const { return m_red; }
    double green() const { return m_green; }
    double blue() const { return m_blue; }
    const QByteArray &aliasData() const { return m_aliasData; }

    friend bool operator==(const BackgroundType &, const BackgroundType &) = default;

private:
    explicit BackgroundType(Kind kind)
        : m_kind(kind)
    {
    }

    Kind m_kind;
    double m_red = 0;
    double m_green = 0;
    double m_blue = 0;
    QByteArray m_aliasData;
};

// A new field joins the defaulted comparison by itself but has to be added here by hand.
inline size_t qHash(const BackgroundType &background, size_t seed = 0) noexcept
{
    return FieldHash(seed)
        .add(int(background.kind()))
        .add(background.red())
        .add(background.green())
        .add(background.blue())
        .add(background.aliasData())
        .result();
}
