#include "analytics/DisabledAnalyticsClient.h"
#include "analytics/MonitoringRecorder.h"
#include "foundation/UserDefaults.h"

#include <gtest/gtest.h>

namespace {

class RecordingClient : public AnalyticsClient
{
public:
    bool isEnabled() const override { return true; }
    void capture(const QString &event, const QMap<QString, QString> &) override { events.append(event); }
    QStringList events;
};

} // namespace

TEST(MonitoringRecorderDefaults, RecordsNothingWithoutDefaults)
{
    const MonitoringRecorder recorder;
    EXPECT_FALSE(recorder.client()->isEnabled());
    EXPECT_NE(dynamic_cast<DisabledAnalyticsClient *>(recorder.client().get()), nullptr);

    auto client = std::make_shared<RecordingClient>();
    auto defaults = std::make_shared<InMemoryUserDefaults>();
    MonitoringRecorder withClient(client, defaults);
    // No attempt is followed under these ids, so ending them has no effect, twice over.
    for (int i = 0; i < 2; ++i) {
        withClient.finishRelease(QStringLiteral("B0E5F8A2-0000-4000-8000-000000000001"), QStringLiteral("succeeded"),
            nullptr, QStringLiteral("verification"));
        withClient.finishRelease(std::nullopt, QStringLiteral("unconfirmed"), nullptr, QStringLiteral("verification"));
    }
    EXPECT_TRUE(client->events.isEmpty());
    EXPECT_TRUE(defaults->keys().isEmpty());
}
