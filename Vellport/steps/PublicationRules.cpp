/*
 * Maps a publication state to the texts, symbols and colours that present it, and computes the
 * burst's particles and the springs. The typed static functions hold the rules; the invokable ones
 * pack their results into maps whose keys QML reads, so a changed rule belongs in the typed
 * function and a new field needs a key as well. States are compared as exact strings, and a value
 * that matches none of the three, the empty one included, gets the presentation of a local
 * artifact. No call leaves anything behind that changes a later one.
 */
#include "PublicationRules.h"

#include "StudioColors.h"
#include "profiles/VellportLocalization.h"

#include <cmath>
#include <numbers>

namespace {

// The English text itself is the key, so rewording it changes what is looked up. It is read as
// UTF-8 because the guidance contains a typographic apostrophe.
QString publicationText(const char *key)
{
    return VellportLocalization::string(QString::fromUtf8(key));
}

const QString livePublication = QStringLiteral("live");
const QString pendingPublication = QStringLiteral("pending");
const QString attentionPublication = QStringLiteral("needsAttention");

// SpringAnimation advances in steps of 16 milliseconds.
constexpr double springStepSeconds = 0.016;

// The keys are the names of SpringAnimation's own properties.
QVariantMap springValue(const PublicationSpring &spring)
{
    return {{QStringLiteral("spring"), spring.spring}, {QStringLiteral("damping"), spring.damping}};
}

} // namespace

PublicationRules::PublicationRules(QObject *parent)
    : QObject(parent)
{
}

QString PublicationRules::badgeTitle(const QString &state)
{
    if (state == pendingPublication)
        return publicationText("PUBLICATION PENDING");
    if (state == livePublication)
        return publicationText("LIVE & VERIFIED");
    if (state == attentionPublication)
        return publicationText("CHECK WEBSITE");
    // Reached by the empty state and by an unknown one alike; badgeColor, accessibilityLabel and
    // guidance fall back in the same way.
    return publicationText("LOCAL ARTIFACT");
}

QString PublicationRules::badgeColor(const QString &state)
{
    if (state == pendingPublication)
        return StudioColor::accent;
    if (state == livePublication)
        return StudioColor::green;
    if (state == attentionPublication)
        return StudioColor::orange;
    return QStringLiteral("primary");
}

QString PublicationRules::accessibilityLabel(const QString &appName, const QString &state)
{
    if (state == pendingPublication)
        return appName + QStringLiteral(" uploaded; publication unconfirmed");
    if (state == livePublication)
        return appName + QStringLiteral(" release live and verified");
    if (state == attentionPublication)
        return appName + QStringLiteral(" uploaded; website needs attention");
    return appName + QStringLiteral(" local artifact ready; website delivery not verified");
}

PublicationParticle PublicationRules::particle(int index, int count)
{
    PublicationParticle particle;
    // Indices 0, 3 and 6 are the larger sparkles. Of the rest, odd ones such as 1, 5 and 7 are
    // rectangles and even ones such as 2, 4 and 8 are diamonds.
    if (index % 3 == 0) {
        particle.symbol = QStringLiteral("sparkle");
        particle.pointSize = 17;
    } else {
        particle.symbol = index % 2 == 1 ? QStringLiteral("rectangle.fill") : QStringLiteral("diamond.fill");
        particle.pointSize = 10;
    }
    // Built once, on the first call. Colours repeat after 4 particles and shapes after 6, so a
    // combination of both returns after 12.
    static const QString colors[] {StudioColor::accent, StudioColor::green, StudioColor::orange, QStringLiteral("cyan")};
    // The index must be zero or more: a negative one has a negative remainder, which lies outside
    // the array.
    particle.color = colors[index % 4];
    // Grows with the index and is not wrapped: index 3 gives 111, index 10 gives 370.
    particle.rotation = index * 37.0;
    // Without a count there is no circle to divide, so the offsets stay 0 and the particle remains
    // at the centre.
    if (count > 0) {
        // Particles are spread evenly round the circle. With 8 of them, index 2 is a quarter turn
        // on, at distance 80, which gives dx 0 and dy 57.6.
        const double angle = 2 * std::numbers::pi / count * index;
        // Alternating distances make two rings: with 8 particles, index 1 sits on the inner one,
        // at about dx 47.4 and dy 34.1.
        const double distance = index % 2 == 0 ? 80 : 67;
        particle.dx = distance * std::cos(angle);
        // The factor flattens the circle into an ellipse that is wider than it is high.
        particle.dy = 0.72 * distance * std::sin(angle);
    }
    return particle;
}

PublicationSpring PublicationRules::spring(double response, double dampingFraction)
{
    // The spring's angular frequency from its period, then stiffness and damping per integration step.
    const double frequency = 2 * std::numbers::pi / response;
    // Stiffness is the frequency squared and damping is twice the fraction times the frequency,
    // both for a unit mass and scaled by the step. The response must be above zero, as the
    // frequency is divided by it.
    return {frequency * frequency * springStepSeconds, 2 * dampingFraction * frequency * springStepSeconds};
}

PublicationGuidance PublicationRules::guidance(const QString &state)
{
    PublicationGuidance guidance;
    guidance.backgroundColor = state == attentionPublication ? StudioColor::orange : StudioColor::secondary;
    if (state == pendingPublication) {
        guidance.title = publicationText("Waiting for your hosting provider");
        guidance.symbol = QStringLiteral("clock");
        guidance.titleColor = StudioColor::accent;
        // The 15 minutes are named again in the text for a publication that needs attention, so
        // the two must change together.
        guidance.paragraphs = {
            publicationText("Vellport checks the public update feed and download every 30 seconds for up to 15 "
                            "minutes while the app is open. You can return to Studio while it checks."),
            publicationText("Check Publication runs that check now. Open in Browser opens the site, which may still "
                            "show the previous release.")};
    } else if (state == livePublication) {
        guidance.title = publicationText("Ready to test the update");
        guidance.symbol = QStringLiteral("checkmark.circle");
        guidance.titleColor = StudioColor::green;
        guidance.paragraphs = {publicationText(
            "Open an older installed version of your app and choose Check for Updates. Install the update and "
            "confirm the new version and changes. Downloading the new DMG alone does not test in-app updates.")};
    } else if (state == attentionPublication) {
        guidance.title = publicationText("Publication still needs confirmation");
        guidance.symbol = QStringLiteral("exclamationmark.triangle");
        guidance.titleColor = StudioColor::orange;
        guidance.paragraphs = {publicationText(
            "Automatic checks could not confirm this release within 15 minutes. Check your hosting provider\u2019s "
            "deployment and site URL, then choose Check Publication. Your local DMG is preserved.")};
    } else {
        // The one branch that sets no titleColor, so guidanceOf hands QML an empty string for it.
        guidance.title = publicationText("Test the installer on this Mac");
        guidance.symbol = QStringLiteral("externaldrive");
        guidance.paragraphs = {publicationText("Open the DMG and drag the app to Applications. To deliver future "
                                               "in-app updates, configure Sparkle and a website destination before "
                                               "shipping.")};
    }
    return guidance;
}

QVariantMap PublicationRules::heroBadge(const QString &state)
{
    return {{QStringLiteral("title"), badgeTitle(state)}, {QStringLiteral("color"), badgeColor(state)}};
}

QString PublicationRules::heroAccessibilityLabel(const QString &appName, const QString &state)
{
    return accessibilityLabel(appName, state);
}

QVariantMap PublicationRules::heroParticle(int index, int count)
{
    // Computed once and then unpacked, so the six entries describe the same particle.
    const PublicationParticle value = particle(index, count);
    return {{QStringLiteral("symbol"), value.symbol}, {QStringLiteral("pointSize"), value.pointSize},
        {QStringLiteral("color"), value.color}, {QStringLiteral("rotation"), value.rotation},
        {QStringLiteral("dx"), value.dx}, {QStringLiteral("dy"), value.dy}};
}

QVariantMap PublicationRules::iconSpring()
{
    // A response of 0.58 gives a frequency of about 10.83, hence a spring of about 1.88 and a
    // damping of about 0.215.
    return springValue(spring(0.58, 0.62));
}

QVariantMap PublicationRules::burstSpring()
{
    // The longer response makes a much softer spring: about 0.30, with a damping of about 0.10.
    return springValue(spring(1.45, 0.72));
}

QVariantMap PublicationRules::guidanceOf(const QString &state)
{
    const PublicationGuidance value = guidance(state);
    return {{QStringLiteral("title"), value.title}, {QStringLiteral("symbol"), value.symbol},
        {QStringLiteral("titleColor"), value.titleColor}, {QStringLiteral("paragraphs"), value.paragraphs},
        {QStringLiteral("backgroundColor"), value.backgroundColor}};
}
