/*
 * Keeps the guide's position as one number and derives the shown texts and height from it, looked
 * up in a fixed table on each read. The footer's moves all go through setCurrentStep, which first
 * notifies the bindings and then asks the host to resize. Returning to the credentials and opening
 * web pages are left to callbacks set by the host; a preview skips both.
 */
#include "AppSpecificPasswordGuideViewModel.h"

#include "StudioRules.h"
#include "profiles/VellportLocalization.h"

namespace {

struct PasswordGuideStepText
{
    const char16_t *title;
    const char16_t *instruction;
    double contentHeight;
};

const PasswordGuideStepText &passwordGuideStep(int step)
{
    static const PasswordGuideStepText steps[] = {
        {u"Open Apple\u2019s sign-in page",
            u"Click Sign In and complete Apple\u2019s sign-in prompts using the account associated with your Developer "
            u"team. Already signed in? Click Next.",
            460},
        {u"Find the password card",
            u"Select Sign-In & Security in the sidebar, then scroll down and click App-Specific Passwords. Two-factor "
            u"authentication must be enabled.",
            470},
        {u"Add an app-specific password",
            u"Click + next to Passwords. If there are no saved passwords, click Generate an App-Specific Password.", 540},
        {u"Name the password", u"Enter Vellport as the label, then click Create.", 550},
        {u"Confirm your Apple Account password",
            u"Enter your regular Apple Account password on Apple\u2019s website, then click Continue. If Apple skips "
            u"this prompt, click Next.",
            600},
        {u"Copy the generated password",
            u"Drag across the entire generated password to highlight all four groups, then press \u2318C or "
            u"right-click the selection and choose Copy. Copy before clicking Done.",
            600},
        {u"Paste and verify in Vellport",
            u"Click Return to Credentials, paste the copied password into New App-Specific Password, then click Save "
            u"& Verify with Apple. Keep your Apple ID and Team ID unchanged.",
            470},
    };
    // Steps count from 1 and the table from 0: step 3 reads index 2 with height 540, while 7, 0 or
    // 12 all read index 6 with height 470, so no value reads past the table.
    return steps[(step >= 1 && step <= 6) ? step - 1 : 6];
}

} // namespace

AppSpecificPasswordGuideViewModel::AppSpecificPasswordGuideViewModel(int stepCount, bool isPreview, QObject *parent)
    : QObject(parent)
    , m_stepCount(stepCount)
    , m_isPreview(isPreview)
{
}

// Stores the step without a range check; next and back do the bounding. The new value is in place
// before the signal and the callback, so both read the new step's height. The callback runs from a
// copy, so it may replace or clear onLayoutChange while running.
void AppSpecificPasswordGuideViewModel::setCurrentStep(int step)
{
    const bool changed = m_currentStep != step;
    m_currentStep = step;
    if (changed)
        Q_EMIT currentStepChanged();
    // Every assignment resizes, also to the same step: the controller's reuse relies on it.
    if (const std::function<void()> layout = onLayoutChange)
        layout();
}

QString AppSpecificPasswordGuideViewModel::title(int step)
{
    return QString::fromUtf16(passwordGuideStep(step).title);
}

QString AppSpecificPasswordGuideViewModel::instruction(int step)
{
    // Written the Mac way ("press ⌘C"); the user copies with this desktop's keys.
    return StudioRules::shortcutText(QString::fromUtf16(passwordGuideStep(step).instruction));
}

double AppSpecificPasswordGuideViewModel::contentHeight(int step)
{
    return passwordGuideStep(step).contentHeight;
}

QString AppSpecificPasswordGuideViewModel::counterText() const
{
    // The text is looked up with its markers still in it, so a translation may reorder them. The
    // first arg fills %1 with the step, the second %2 with the count.
    return VellportLocalization::string(QStringLiteral("%1 of %2")).arg(m_currentStep).arg(m_stepCount);
}

QString AppSpecificPasswordGuideViewModel::primaryTitle() const
{
    return VellportLocalization::string(isLastStep() ? QStringLiteral("Return to Credentials") : QStringLiteral("Next"));
}

void AppSpecificPasswordGuideViewModel::next()
{
    // At the last step this does nothing, not even a resize.
    if (m_currentStep < m_stepCount)
        setCurrentStep(m_currentStep + 1);
}

void AppSpecificPasswordGuideViewModel::back()
{
    if (m_currentStep >= 2)
        setCurrentStep(m_currentStep - 1);
}

void AppSpecificPasswordGuideViewModel::primary()
{
    if (isLastStep())
        returnToCredentials();
    else
        next();
}

void AppSpecificPasswordGuideViewModel::returnToCredentials()
{
    if (m_isPreview)
        return;
    // Run from a copy, so the closure stays alive if the host replaces or clears onDone during the
    // call.
    if (const std::function<void()> done = onDone)
        done();
}

void AppSpecificPasswordGuideViewModel::openAccountPage()
{
    // Calling an empty std::function throws, so a host that set no opener makes this a no-op.
    if (!m_isPreview && openURL)
        openURL(accountPageURL);
}

void AppSpecificPasswordGuideViewModel::openInstructions()
{
    if (!m_isPreview && openURL)
        openURL(instructionsURL);
}
