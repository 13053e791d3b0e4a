#pragma once

// How a release's website publication is presented by the summary's hero and guidance (and by the pipeline run
// view, which shows the same hero): the badge, the one-sentence accessibility summary, the particles of the burst
// when the release is live, the springs of the icon and the burst, and the next-step advice. A state is "pending",
// "live", "needsAttention", or empty for a release that exists only on this Mac.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

struct PublicationParticle
{
    QString symbol;
    double pointSize = 10;
    // A colour role of StudioColor.
    QString color;
    double rotation = 0;
    // Offset from the emblem's centre once the burst is complete (progress 1).
    double dx = 0;
    double dy = 0;

    friend bool operator==(const PublicationParticle &, const PublicationParticle &) = default;
};

// A spring in Qt's SpringAnimation terms (its 16-millisecond integration step), made from a response in seconds
// and a damping fraction.
struct PublicationSpring
{
    double spring = 0;
    double damping = 0;
};

struct PublicationGuidance
{
    QString title;
    QString symbol;
    // A colour role of StudioColor; empty for the surrounding text colour.
    QString titleColor;
    QStringList paragraphs;
    // The panel's background: orange for a publication that needs attention, else the secondary colour.
    QString backgroundColor;
};

class PublicationRules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit PublicationRules(QObject *parent = nullptr);

    static QString badgeTitle(const QString &state);
    static QString badgeColor(const QString &state);
    static QString accessibilityLabel(const QString &appName, const QString &state);
    static PublicationParticle particle(int index, int count);
    static PublicationSpring spring(double response, double dampingFraction);
    static PublicationGuidance guidance(const QString &state);

    // QML: {"title", "color"}.
    Q_INVOKABLE static QVariantMap heroBadge(const QString &state);
    Q_INVOKABLE static QString heroAccessibilityLabel(const QString &appName, const QString &state);
    // {"symbol", "pointSize", "color", "rotation", "dx", "dy"}.
    Q_INVOKABLE static QVariantMap heroParticle(int index, int count);
    // {"spring", "damping"} of the icon's appearance (0.58 s, 0.62) and of the burst (1.45 s, 0.72).
    Q_INVOKABLE static QVariantMap iconSpring();
    Q_INVOKABLE static QVariantMap burstSpring();
    // {"title", "symbol", "titleColor", "paragraphs", "backgroundColor"}.
    Q_INVOKABLE static QVariantMap guidanceOf(const QString &state);
};
