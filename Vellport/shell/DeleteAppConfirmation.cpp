/*
 * Holds the state behind a sheet that deletes an app only after its name is typed. Whether
 * deletion is allowed is not stored but worked out from the typed text and the app name, so both
 * setters compare it before and after their change. Confirming latches until the next reset, while
 * copying the name runs apart from that, through the clipboard and timer functions given at
 * construction.
 */
#include "DeleteAppConfirmation.h"

#include "profiles/VellportLocalization.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>

namespace {

// CommonMark lets a backslash make any of these literal.
const QString kAsciiPunctuation = QStringLiteral("!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~");

} // namespace

DeleteAppConfirmation::DeleteAppConfirmation(QObject *parent)
    : DeleteAppConfirmation(
        [](const QString &text) {
            if (QClipboard *clipboard = QGuiApplication::clipboard()) {
                clipboard->clear();
                clipboard->setText(text);
            }
        },
        [](std::chrono::milliseconds delay, std::function<void()> work) { QTimer::singleShot(delay, std::move(work)); },
        parent)
{
}

DeleteAppConfirmation::DeleteAppConfirmation(
    std::function<void(const QString &)> copyToPasteboard, Scheduler schedule, QObject *parent)
    : QObject(parent)
    , m_copyToPasteboard(std::move(copyToPasteboard))
    , m_schedule(std::move(schedule))
{
}

void DeleteAppConfirmation::setAppName(const QString &name)
{
    if (m_appName == name)
        return;
    // Taken before the assignment, since canDelete reads m_appName. With "Foo" typed, renaming the
    // app from "Foo" to "Bar" turns it from true to false and emits canDeleteChanged; going from
    // "Bar" to "Baz" does not.
    const bool could = canDelete();
    m_appName = name;
    Q_EMIT appNameChanged();
    if (could != canDelete())
        Q_EMIT canDeleteChanged();
}

void DeleteAppConfirmation::setConfirmationInput(const QString &input)
{
    if (m_confirmationInput == input)
        return;
    const bool could = canDelete();
    m_confirmationInput = input;
    Q_EMIT confirmationInputChanged();
    if (could != canDelete())
        Q_EMIT canDeleteChanged();
}

void DeleteAppConfirmation::setHasCopied(bool copied)
{
    if (m_hasCopied == copied)
        return;
    m_hasCopied = copied;
    Q_EMIT hasCopiedChanged();
}

bool DeleteAppConfirmation::nameMatches(const QString &input, const QString &appName)
{
    // Form C makes an "é" typed as "e" plus a combining accent equal to the single character. Case
    // still counts: "foo" does not match "Foo".
    return input.trimmed().normalized(QString::NormalizationForm_C) == appName.normalized(QString::NormalizationForm_C);
}

QString DeleteAppConfirmation::escapedMarkdown(const QString &text)
{
    QString escaped;
    // The worst case is a backslash before each character, which doubles the length.
    escaped.reserve(text.size() * 2);
    for (const QChar c : text) {
        // A line break could end the paragraph, and with it the bold span around the name. "a_b"
        // followed by a newline and "c" becomes "a\_b c"; a "\r\n" pair becomes two spaces.
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator) {
            escaped.append(QLatin1Char(' '));
            continue;
        }
        if (kAsciiPunctuation.contains(c))
            escaped.append(QLatin1Char('\\'));
        escaped.append(c);
    }
    return escaped;
}

QString DeleteAppConfirmation::title() const
{
    return VellportLocalization::string(QStringLiteral("Delete")) + QLatin1Char(' ') + m_appName + QLatin1Char('?');
}

QString DeleteAppConfirmation::consequencesMarkdown() const
{
    // The bold marks around the name are split over the two localized strings: the first ends with
    // the opening "**" and the second begins with the closing one, so a translation has to keep
    // both.
    return VellportLocalization::string(
               QStringLiteral("This action **cannot** be undone. This will permanently remove the **"))
        + escapedMarkdown(m_appName)
        + VellportLocalization::string(
            QStringLiteral("** profile, build configurations, and notarization settings from Vellport."));
}

QString DeleteAppConfirmation::copyHelp() const
{
    return VellportLocalization::string(QStringLiteral("Click to copy")) + QStringLiteral(" \"") + m_appName
        + QLatin1Char('"');
}

bool DeleteAppConfirmation::submit()
{
    return confirm();
}

bool DeleteAppConfirmation::confirm()
{
    if (m_confirmed || !canDelete())
        return false;
    // Set before the signals, so a slot that triggers the button again while the sheet closes gets
    // false and the removal is not requested twice.
    m_confirmed = true;
    Q_EMIT dismissRequested();
    Q_EMIT confirmed();
    return true;
}

void DeleteAppConfirmation::copyName()
{
    m_copyToPasteboard(m_appName);
    setHasCopied(true);
    Q_EMIT focusRequested();
    // The sheet's object may be destroyed before the delay ends; the guarded pointer is then null
    // and the work does nothing.
    QPointer<DeleteAppConfirmation> self(this);
    m_schedule(copyFeedbackDuration, [self] {
        if (self)
            self->setHasCopied(false);
    });
}

void DeleteAppConfirmation::reset()
{
    // Without this, confirm would keep returning false after the first confirmation. The app name
    // stays as it is.
    m_confirmed = false;
    setConfirmationInput(QString());
    setHasCopied(false);
}
