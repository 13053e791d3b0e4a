#pragma once

// Shared by the step screens' tests: the update set-up over a home folder of its own whose key and injection the
// test controls, with a store holding one app whose project exists.

#include "SparkleViewModel.h"
#include "StudioTestSupport.h"
#include "TestFiles.h"
#include "foundation/VellportError.h"

#include <memory>
#include <optional>

// How the screens and their models name an app: its id without braces.
inline QString idOf(const ProjectProfile &profile)
{
    return profile.id.toString(QUuid::WithoutBraces);
}

struct UpdateSetUpFixture
{
    StudioSandbox sandbox;
    int keyRequests = 0;
    std::optional<QString> keyFailure;
    Gate<bool> injections;
    std::unique_ptr<SparkleViewModel> sparkle;
    ProjectProfile orbit = StudioSandbox::profile(QStringLiteral("Orbit"), sandbox.makeProject(QStringLiteral("Orbit")));
    ProfileStore store {QList<ProjectProfile> {orbit}};

    UpdateSetUpFixture()
    {
        SparkleIntegration integration;
        integration.ensureKeys = [this] {
            ++keyRequests;
            if (keyFailure)
                throw makeVellportError(*keyFailure);
            writeFile(keyFile(), "seed");
            return SparkleKeyPair {QStringLiteral("~/.sparkle/ed25519_priv"), QStringLiteral("PUBLICKEY=")};
        };
        integration.installUpdaterHelper = [this](QString projectURL, QString) -> QCoro::Task<bool> {
            auto waiting = injections.wait({projectURL});
            co_return co_await waiting;
        };
        sparkle = std::make_unique<SparkleViewModel>(sandbox.home.path(), integration);
        sparkle->setProfileStore(&store);
    }
    QString keyFile() const { return sandbox.home.filePath(QStringLiteral(".sparkle/ed25519_priv")); }
    // The updater helper in the app's source folder.
    void writeHelper()
    {
        writeFile(sandbox.home.filePath(QStringLiteral("Projects/Orbit/Orbit/SparkleUpdater.swift")), "// helper");
    }
    // The key exists and the project holds the helper.
    void integrate()
    {
        writeFile(keyFile(), "seed");
        writeHelper();
        sparkle->resetUpdaterCache();
        sparkle->refreshKeyState();
    }
    ProjectProfile stored() const { return store.profiles().first(); }
    QString profileID() const { return orbit.id.toString(QUuid::WithoutBraces); }
};
