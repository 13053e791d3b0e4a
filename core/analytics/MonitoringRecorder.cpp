/*
 * Turns release runs, program updates and onboarding steps into analytics events, and keeps what
 * links one call to the next in the user defaults, so a sequence can go on after a restart. A
 * release attempt is one JSON object (project, start, state, open stages) stored under its id.
 * releaseStarted writes it, the stage methods reach it through runningAttempt, and finishRelease
 * or releaseCompleted closes its run. An uploaded attempt stays stored until finishRelease ends it
 * or a later releaseStarted finds it too old. The update methods share one stored id in the same
 * way. Events pass through captureAllowed, except the guide's, which go straight to the client.
 */
#include "MonitoringRecorder.h"

#include "analytics/AnalyticsAllowList.h"
#include "analytics/DisabledAnalyticsClient.h"
#include "foundation/VellportError.h"
#include "profiles/ProjectProfile.h"

#include <QJsonDocument>
#include <QUuid>
#include <QVariantList>
#include <cmath>

namespace {

// An attempt that was uploaded but never heard of again (its app removed, say) stops being followed a day on.
constexpr double kUploadedAttemptLifetime = 24 * 60 * 60;

// Both state words are written into the user defaults, so changing one would make attempts stored
// under the old word unrecognisable to runningAttempt and releaseStarted.
const QString kStateRunning = QStringLiteral("running");
const QString kStateUploaded = QStringLiteral("uploaded");

QString text(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Instants count seconds. The result is rounded down, so 12.3456 s gives "12345", and a clock that
// was set back between the two instants gives "0" instead of a negative duration.
QString wholeMilliseconds(Instant start, Instant end)
{
    const double milliseconds = std::floor((end - start) * 1000.0);
    return QString::number(qint64(std::max(0.0, milliseconds)));
}

// The stage most recently opened, if any is still open.
std::optional<QString> latestOpenStage(const QJsonObject &attempt)
{
    const QJsonObject stages = attempt.value(QStringLiteral("stages")).toObject();
    std::optional<QString> latest;
    double latestStart = 0;
    for (auto it = stages.constBegin(); it != stages.constEnd(); ++it) {
        // The object is walked in key order, not in the order the stages were opened, so the start
        // times decide: with "build" at 50 and "preflight" at 10 the answer is "build". On equal
        // times the later key wins.
        if (!latest || it.value().toDouble() >= latestStart) {
            latest = it.key();
            latestStart = it.value().toDouble();
        }
    }
    return latest;
}

} // namespace

// A missing client is replaced here, so m_client is never null and isEnabled can call it
// unchecked. The user defaults may stay null, and each method that uses them has to test for that.
MonitoringRecorder::MonitoringRecorder(
    std::shared_ptr<AnalyticsClient> client, std::shared_ptr<UserDefaults> defaults, std::shared_ptr<Clock> now)
    : m_client(client ? std::move(client) : std::make_shared<DisabledAnalyticsClient>())
    , m_defaults(std::move(defaults))
    , m_clock(now ? std::move(now) : Clock::system())
{
}

QString MonitoringRecorder::newID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// One refused value drops the whole event; it is not sent with that property left out. Callers in
// this class ignore the result, so their stored state changes whether or not the event went out.
bool MonitoringRecorder::captureAllowed(const QString &event, const QMap<QString, QString> &properties)
{
    if (!isEnabled() || !AnalyticsAllowList::allows(event, properties))
        return false;
    for (auto it = properties.constBegin(); it != properties.constEnd(); ++it) {
        if (!AnalyticsAllowList::allowsValue(it.key(), it.value()))
            return false;
    }
    m_client->capture(event, properties);
    return true;
}

// Release attempts

QJsonObject MonitoringRecorder::loadAttempts() const
{
    if (!m_defaults)
        return {};
    // Absent or unparsable text gives an empty object, so a damaged store reads as no attempts
    // being followed.
    return QJsonDocument::fromJson(m_defaults->stringValue(MonitoringDefaultsKey::releaseAttempts).toUtf8()).object();
}

void MonitoringRecorder::storeAttempts(const QJsonObject &attempts)
{
    if (!m_defaults)
        return;
    // With the last attempt gone the key itself goes too, so no empty "{}" stays behind in the
    // defaults.
    if (attempts.isEmpty())
        m_defaults->removeValue(MonitoringDefaultsKey::releaseAttempts);
    else
        m_defaults->setValue(MonitoringDefaultsKey::releaseAttempts,
            QString::fromUtf8(QJsonDocument(attempts).toJson(QJsonDocument::Compact)));
}

std::optional<MonitoringRecorder::RunningAttempt> MonitoringRecorder::runningAttempt() const
{
    if (!m_defaults || !isEnabled())
        return std::nullopt;
    const QString id = m_defaults->stringValue(MonitoringDefaultsKey::runningReleaseID);
    if (id.isEmpty())
        return std::nullopt;
    QJsonObject attempts = loadAttempts();
    QJsonObject attempt = attempts.value(id).toObject();
    // An id with no stored attempt gives an empty object here, whose state is not "running"
    // either. An uploaded attempt is refused the same way, so late stage calls can't reopen its
    // run.
    if (attempt.value(QStringLiteral("state")).toString() != kStateRunning)
        return std::nullopt;
    return RunningAttempt {id, std::move(attempts), std::move(attempt)};
}

// Only sends events; the stored attempt is left as it is. The caller has to remove the attempt or
// empty its stages, or the same stages would be reported again when it is closed next.
void MonitoringRecorder::closeStages(const QString &releaseID, const QJsonObject &attempt, const QString &outcome)
{
    const QJsonObject stages = attempt.value(QStringLiteral("stages")).toObject();
    const QString projectID = attempt.value(QStringLiteral("projectID")).toString();
    // Read once, so that all the stages closed together end at the same instant.
    const Instant now = m_clock->now();
    for (auto it = stages.constBegin(); it != stages.constEnd(); ++it) {
        captureAllowed(QStringLiteral("release_stage_completed"),
            {
                {QStringLiteral("stage"), it.key()},
                {QStringLiteral("outcome"), outcome},
                {QStringLiteral("duration_ms"), wholeMilliseconds(it.value().toDouble(), now)},
                {QStringLiteral("release_id"), releaseID},
                {QStringLiteral("project_id"), projectID},
            });
    }
}

// Only reports the end; taking the attempt out of the store is the caller's part. The duration
// runs from the attempt's start, so for an uploaded release it includes the wait after the upload.
// A stage or error category that is absent is left out of the event, not sent empty.
void MonitoringRecorder::endAttempt(const QString &releaseID, const QJsonObject &attempt, const QString &outcome,
    const std::optional<QString> &errorCategory, const std::optional<QString> &stage)
{
    QMap<QString, QString> properties {
        {QStringLiteral("release_id"), releaseID},
        {QStringLiteral("project_id"), attempt.value(QStringLiteral("projectID")).toString()},
        {QStringLiteral("outcome"), outcome},
        {QStringLiteral("duration_ms"),
            wholeMilliseconds(attempt.value(QStringLiteral("startedAt")).toDouble(), m_clock->now())},
    };
    if (stage)
        properties.insert(QStringLiteral("stage"), *stage);
    if (errorCategory)
        properties.insert(QStringLiteral("error_category"), *errorCategory);
    captureAllowed(QStringLiteral("release_finished"), properties);
}

QString MonitoringRecorder::releaseStarted(const ProjectProfile &profile)
{
    // The id is made before the check, so the caller gets a usable one even when nothing is
    // followed. Later calls with such an id find no stored attempt and do nothing.
    const QString releaseID = newID();
    if (!m_defaults || !isEnabled())
        return releaseID;

    const Instant now = m_clock->now();
    QJsonObject attempts = loadAttempts();
    // keys() returns a separate list, which is what allows attempts to be removed inside the loop.
    for (const QString &id : attempts.keys()) {
        const QJsonObject attempt = attempts.value(id).toObject();
        const QString state = attempt.value(QStringLiteral("state")).toString();
        // The age counts from the attempt's start, not from its upload. One uploaded and started
        // 20 hours ago (72000 s, under 86400) goes on being followed; one started 25 hours ago
        // (90000 s) is ended below. An attempt in any other state is ended whatever its age.
        if (state == kStateUploaded
            && now - attempt.value(QStringLiteral("startedAt")).toDouble() < kUploadedAttemptLifetime)
            continue;
        // A run that never reported its end (the program quit or crashed during it), or an upload whose
        // publication check never reported back.
        attempts.remove(id);
        // releaseCompleted empties the stages of an uploaded attempt, so latestOpenStage would
        // find nothing for it; the stage it was waiting in is named directly.
        const std::optional<QString> stage = state == kStateUploaded
            ? std::optional<QString>(QStringLiteral("verification"))
            : latestOpenStage(attempt);
        closeStages(id, attempt, QStringLiteral("unconfirmed"));
        endAttempt(id, attempt, QStringLiteral("unconfirmed"), std::nullopt, stage);
    }

    // The same form as newID gives: upper case, without braces.
    const QString projectID = profile.id.toString(QUuid::WithoutBraces).toUpper();
    attempts.insert(releaseID,
        QJsonObject {
            {QStringLiteral("projectID"), projectID},
            {QStringLiteral("startedAt"), now},
            {QStringLiteral("state"), kStateRunning},
            {QStringLiteral("stages"), QJsonObject {{QStringLiteral("preflight"), now}}},
        });
    // Both writes are needed: runningAttempt takes the id from one key and looks it up among the
    // attempts of the other. This write also makes the removals of the loop above permanent.
    storeAttempts(attempts);
    m_defaults->setValue(MonitoringDefaultsKey::runningReleaseID, releaseID);
    captureAllowed(QStringLiteral("release_started"),
        {{QStringLiteral("release_id"), releaseID}, {QStringLiteral("project_id"), projectID}});
    return releaseID;
}

void MonitoringRecorder::stageStarted(const QString &stage)
{
    std::optional<RunningAttempt> running = runningAttempt();
    if (!running)
        return;
    QJsonObject stages = running->attempt.value(QStringLiteral("stages")).toObject();
    // Starting a stage again while it is still open replaces its start, so the duration then
    // counts from the latest start.
    stages.insert(stage, m_clock->now());
    running->attempt.insert(QStringLiteral("stages"), stages);
    // QJsonObject hands out copies, so a change has to be put back level by level, the stages into
    // the attempt and the attempt into the whole, before it is stored.
    running->attempts.insert(running->id, running->attempt);
    storeAttempts(running->attempts);
}

void MonitoringRecorder::stageCompleted(const QString &stage, const QString &outcome)
{
    std::optional<RunningAttempt> running = runningAttempt();
    if (!running)
        return;
    QJsonObject stages = running->attempt.value(QStringLiteral("stages")).toObject();
    // A stage that was not started in this attempt, or was completed already, sends nothing, since
    // there is no start to measure from.
    if (!stages.contains(stage))
        return;
    // take() also closes the stage, so it won't be reported a second time when the attempt ends.
    const double startedAt = stages.take(stage).toDouble();
    running->attempt.insert(QStringLiteral("stages"), stages);
    running->attempts.insert(running->id, running->attempt);
    storeAttempts(running->attempts);
    captureAllowed(QStringLiteral("release_stage_completed"),
        {
            {QStringLiteral("stage"), stage},
            {QStringLiteral("outcome"), outcome},
            {QStringLiteral("duration_ms"), wholeMilliseconds(startedAt, m_clock->now())},
            {QStringLiteral("release_id"), running->id},
            {QStringLiteral("project_id"), running->attempt.value(QStringLiteral("projectID")).toString()},
        });
}

// Works without asking isEnabled: with analytics off the attempt still leaves the store, and
// captureAllowed holds back the events.
void MonitoringRecorder::finishRelease(const std::optional<QString> &releaseID, const QString &outcome,
    std::exception_ptr error, const std::optional<QString> &stage)
{
    if (!releaseID || !m_defaults)
        return;
    QJsonObject attempts = loadAttempts();
    if (!attempts.contains(*releaseID))
        return;
    // The attempt leaves the store before anything is sent, which is why a repeated call for the
    // id returns at the check above.
    const QJsonObject attempt = attempts.take(*releaseID).toObject();
    storeAttempts(attempts);
    // An uploaded attempt can end while a newer one is running. The running id is cleared only
    // when it is this attempt's own, or the newer run would lose its later stages.
    if (m_defaults->stringValue(MonitoringDefaultsKey::runningReleaseID) == *releaseID)
        m_defaults->removeValue(MonitoringDefaultsKey::runningReleaseID);
    closeStages(*releaseID, attempt, outcome);
    endAttempt(*releaseID, attempt, outcome, errorCategory(error), stage);
}

void MonitoringRecorder::releaseCompleted(const std::optional<QString> &releaseID, bool uploaded)
{
    if (!releaseID || !m_defaults)
        return;
    QJsonObject attempts = loadAttempts();
    if (!attempts.contains(*releaseID))
        return;
    QJsonObject attempt = attempts.value(*releaseID).toObject();
    if (m_defaults->stringValue(MonitoringDefaultsKey::runningReleaseID) == *releaseID)
        m_defaults->removeValue(MonitoringDefaultsKey::runningReleaseID);
    // The run ended well, so stages nobody completed are reported as succeeded, each with the time
    // up to now.
    closeStages(*releaseID, attempt, QStringLiteral("succeeded"));
    if (!uploaded) {
        attempts.remove(*releaseID);
        storeAttempts(attempts);
        endAttempt(*releaseID, attempt, QStringLiteral("packaged"), std::nullopt, std::nullopt);
        return;
    }
    // The start time is kept, so the duration sent at the final end covers the whole attempt and
    // the age check in releaseStarted still works.
    attempt.insert(QStringLiteral("state"), kStateUploaded);
    // The open stages were reported just above; left in place, finishRelease would report them
    // again.
    attempt.insert(QStringLiteral("stages"), QJsonObject());
    attempts.insert(*releaseID, attempt);
    storeAttempts(attempts);
    captureAllowed(QStringLiteral("release_uploaded"),
        {{QStringLiteral("release_id"), *releaseID},
            {QStringLiteral("project_id"), attempt.value(QStringLiteral("projectID")).toString()}});
}

// Studio, help and updates

void MonitoringRecorder::featureUsed(const QString &feature)
{
    captureAllowed(QStringLiteral("feature_used"), {{QStringLiteral("feature"), feature}});
}

void MonitoringRecorder::helpOpened(const QString &screen, const QString &topic)
{
    captureAllowed(
        QStringLiteral("help_opened"), {{QStringLiteral("screen"), screen}, {QStringLiteral("topic"), topic}});
}

void MonitoringRecorder::appLaunched(bool existingInstallation)
{
    captureAllowed(
        QStringLiteral("app_launched"), {{QStringLiteral("existing_installation"), text(existingInstallation)}});
}

void MonitoringRecorder::updateStarted(const QString &targetBuild)
{
    if (!isEnabled())
        return;
    // Replaces the stored id of an earlier update that never reported its end, so the following
    // events belong to this one.
    const QString updateID = newID();
    if (m_defaults)
        m_defaults->setValue(MonitoringDefaultsKey::updateID, updateID);
    captureAllowed(QStringLiteral("update_started"),
        {{QStringLiteral("update_id"), updateID}, {QStringLiteral("target_build"), targetBuild}});
}

void MonitoringRecorder::updateDownloaded(const QString &targetBuild)
{
    if (!isEnabled())
        return;
    QString updateID = m_defaults ? m_defaults->stringValue(MonitoringDefaultsKey::updateID) : QString();
    if (m_defaults) {
        m_defaults->setValue(MonitoringDefaultsKey::updateTarget, targetBuild);
        // No start was recorded for this update, so it gets its id here and the download becomes
        // its first event.
        if (updateID.isEmpty()) {
            updateID = newID();
            // Stored so that the update's end is still reported.
            m_defaults->setValue(MonitoringDefaultsKey::updateID, updateID);
        }
    }
    // Reached only without user defaults: the id then serves this one event and links it to no
    // other.
    if (updateID.isEmpty())
        updateID = newID();
    captureAllowed(QStringLiteral("update_downloaded"),
        {{QStringLiteral("update_id"), updateID}, {QStringLiteral("target_build"), targetBuild}});
}

// Needs the id stored by updateStarted or updateDownloaded. The id is removed at the end, so a
// second call sends nothing. The flag alone picks the event's name; an error's category is added
// in both cases.
void MonitoringRecorder::updateFinished(bool cancelled, std::exception_ptr error)
{
    if (!isEnabled() || !m_defaults)
        return;
    const QString updateID = m_defaults->stringValue(MonitoringDefaultsKey::updateID);
    if (updateID.isEmpty())
        return;
    QMap<QString, QString> properties {{QStringLiteral("update_id"), updateID}};
    if (const std::optional<QString> category = errorCategory(error))
        properties.insert(QStringLiteral("error_category"), *category);
    captureAllowed(cancelled ? QStringLiteral("update_cancelled") : QStringLiteral("update_failed"), properties);
    m_defaults->removeValue(MonitoringDefaultsKey::updateID);
    m_defaults->removeValue(MonitoringDefaultsKey::updateTarget);
}

// Onboarding

QString MonitoringRecorder::setupStepName(OnboardingStage stage)
{
    switch (stage) {
    case OnboardingStage::addApp:
        return QStringLiteral("add_app");
    case OnboardingStage::build:
        return QStringLiteral("build");
    case OnboardingStage::signing:
        return QStringLiteral("signing");
    case OnboardingStage::dmg:
        return QStringLiteral("dmg");
    case OnboardingStage::notes:
        return QStringLiteral("notes");
    case OnboardingStage::updates:
        return QStringLiteral("updates");
    case OnboardingStage::distribute:
        return QStringLiteral("distribute");
    }
    // Reached only by a value that matches no enumerator. The switch has no default, so a compiler
    // can warn when a new stage lacks its word.
    return QStringLiteral("add_app");
}

void MonitoringRecorder::loadSetupState()
{
    m_reportedSetupStages.clear();
    if (!m_defaults)
        return;
    for (const QVariant &value : m_defaults->value(MonitoringDefaultsKey::setupStages).toList()) {
        // An entry that isn't a number is skipped and the rest are kept.
        bool ok = false;
        const int raw = value.toInt(&ok);
        if (ok)
            m_reportedSetupStages.append(raw);
    }
}

void MonitoringRecorder::recordOnboardingProgress(const std::optional<OnboardingProgress> &previous,
    const OnboardingProgress &current, bool abandoned, bool restarted)
{
    if (!isEnabled())
        return;
    // Passes while the guide is active and for the one change that ends it, so the last step and a
    // skipped guide are still reported.
    if (!current.isActive && !(previous && previous->isActive))
        return;

    // A first progress or a restart begins a new attempt. The stored id must go along with the one
    // in memory, or the lookup below would pick the old attempt up again.
    if (!previous || restarted) {
        m_setupAttemptID.reset();
        m_reportedSetupStages.clear();
        if (m_defaults) {
            m_defaults->removeValue(MonitoringDefaultsKey::setupAttemptID);
            m_defaults->removeValue(MonitoringDefaultsKey::setupStages);
        }
    }

    // An empty id in memory means either a new attempt or the first call since the program
    // started. In the second case the stored id and reported stages are taken over, and
    // "setup_started" is not sent twice.
    if (!m_setupAttemptID) {
        const QString stored = m_defaults ? m_defaults->stringValue(MonitoringDefaultsKey::setupAttemptID) : QString();
        if (!stored.isEmpty()) {
            m_setupAttemptID = stored;
            loadSetupState();
        } else {
            m_setupAttemptID = newID();
            if (m_defaults)
                m_defaults->setValue(MonitoringDefaultsKey::setupAttemptID, *m_setupAttemptID);
            m_client->capture(QStringLiteral("setup_started"),
                {{QStringLiteral("setup_id"), *m_setupAttemptID},
                    {QStringLiteral("is_replay"), text(current.isReplay)}});
        }
    }

    // The step is the one being left, not the one entered: moving from build to signing reports
    // "build".
    const OnboardingStage stepStage = previous ? previous->stage : current.stage;
    const QString step = setupStepName(stepStage);
    if (abandoned) {
        m_client->capture(QStringLiteral("setup_abandoned"),
            {{QStringLiteral("setup_id"), *m_setupAttemptID}, {QStringLiteral("setup_step"), step},
                {QStringLiteral("reason_category"), QStringLiteral("guide_skipped")}});
        return;
    }
    if (!previous || !previous->isActive)
        return;
    // Going back reports nothing, and a stage passed again is held back by the list of reported
    // ones. A jump from build to dmg reports "build" alone. The comparison and the stored list use
    // the enumerators' numbers, so renumbering OnboardingStage would change the meaning of lists
    // already stored.
    const bool movedOn = int(current.stage) > int(previous->stage) || current.isComplete;
    const int raw = int(previous->stage);
    if (!movedOn || m_reportedSetupStages.contains(raw))
        return;
    m_reportedSetupStages.append(raw);
    if (m_defaults) {
        QVariantList stored;
        for (const int stage : std::as_const(m_reportedSetupStages))
            stored.append(stage);
        m_defaults->setValue(MonitoringDefaultsKey::setupStages, stored);
    }
    m_client->capture(QStringLiteral("setup_step_completed"),
        {{QStringLiteral("setup_id"), *m_setupAttemptID}, {QStringLiteral("setup_step"), step}});
}

// Clears memory and store together: an id left in memory would let the next progress continue the
// old set-up attempt. Release and update calls that come later find nothing stored and stay
// silent.
void MonitoringRecorder::forgetFollowUpState()
{
    m_setupAttemptID.reset();
    m_reportedSetupStages.clear();
    if (!m_defaults)
        return;
    for (const QString &key : {MonitoringDefaultsKey::releaseAttempts, MonitoringDefaultsKey::runningReleaseID,
             MonitoringDefaultsKey::updateID, MonitoringDefaultsKey::updateTarget,
             MonitoringDefaultsKey::setupAttemptID, MonitoringDefaultsKey::setupStages})
        m_defaults->removeValue(key);
}

// Rethrowing is the way to learn the type behind an exception_ptr. Handlers are tried in order, so
// the specific types stand before std::exception and the catch-all.
std::optional<QString> MonitoringRecorder::errorCategory(std::exception_ptr error)
{
    if (!error)
        return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const CancellationError &) {
        return QStringLiteral("cancelled");
    } catch (const VellportError &vellportError) {
        const QString &domain = vellportError.domain();
        if (domain == QLatin1String("Vellport.ReleaseFeed"))
            return QStringLiteral("release_feed");
        if (domain == QLatin1String("Vellport.WebsiteReview"))
            return QStringLiteral("website_review");
        // The codes below have their meaning in the program's own domain only: a 404 there is
        // "not_found", while a 404 from a foreign domain is "external".
        if (domain != kVellportErrorDomain)
            return QStringLiteral("external");
        switch (vellportError.code()) {
        case 401:
            return QStringLiteral("authentication");
        case 404:
            return QStringLiteral("not_found");
        case 412:
            return QStringLiteral("precondition");
        case 500:
            return QStringLiteral("tool_failure");
        case 502:
        case 503:
            return QStringLiteral("network");
        default:
            return QStringLiteral("release_error");
        }
    } catch (const std::exception &) {
        return QStringLiteral("unexpected");
    } catch (...) {
        return QStringLiteral("unknown");
    }
}
