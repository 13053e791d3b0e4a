#pragma once

// The feature tips' side of the studio: whether tips were configured at launch, invalidating a tip once its
// action was performed, and donating the events tips count. The tips set-up of the onboarding supplies the real
// one; until then nothing is configured and nothing is recorded.

#include <QString>
#include <memory>

class FeatureTips
{
public:
    virtual ~FeatureTips() = default;
    virtual bool isConfigured() const = 0;
    // With the reason "action performed".
    virtual void invalidate(const QString &tip) = 0;
    virtual void donate(const QString &event) = 0;

    // Not configured; records nothing.
    static std::shared_ptr<FeatureTips> none();
};

namespace FeatureTip {
inline const QString guidedSteps = QStringLiteral("GuidedStepsTip");
inline const QString importReleaseNotes = QStringLiteral("ImportReleaseNotesTip");
inline const QString includeLocalChanges = QStringLiteral("IncludeLocalChangesTip");
inline const QString releaseNotesEditorVisits = QStringLiteral("vellport.releaseNotes.editorVisits");
} // namespace FeatureTip
