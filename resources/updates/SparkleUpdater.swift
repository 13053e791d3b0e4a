import Sparkle
import SwiftUI
import Combine

// MARK: - Sparkle Updater (injected by Vellport)

/// Wraps Sparkle's SPUStandardUpdaterController for use in SwiftUI.
public final class SparkleUpdaterViewModel: NSObject, ObservableObject, SPUUpdaterDelegate {
    public static weak var shared: SparkleUpdaterViewModel?

    private var updaterController: SPUStandardUpdaterController!

    @Published public var canCheckForUpdates = false

    public override init() {
        super.init()
        Self.shared = self
        updaterController = SPUStandardUpdaterController(
            startingUpdater: true,
            updaterDelegate: self,
            userDriverDelegate: nil
        )
        updaterController.updater.publisher(for: \.canCheckForUpdates)
            .assign(to: &$canCheckForUpdates)
    }

    public func feedURLString(for updater: SPUUpdater) -> String? {
        if let url = Bundle.main.object(forInfoDictionaryKey: "SUFeedURL") as? String, !url.isEmpty {
            return url
        }
        {{FEED_FALLBACK}}
    }

    public func checkForUpdates() {
        updaterController.checkForUpdates(nil)
    }
}

/// A ready-made SwiftUI button that triggers Sparkle's update check.
public struct CheckForUpdatesButton: View {
    private let explicitVM: SparkleUpdaterViewModel?

    public init(updaterVM: SparkleUpdaterViewModel? = nil) {
        self.explicitVM = updaterVM
    }

    public var body: some View {
        if let updaterVM = explicitVM ?? SparkleUpdaterViewModel.shared {
            ExplicitCheckForUpdatesButton(updaterVM: updaterVM)
        } else {
            EnvironmentCheckForUpdatesButton()
        }
    }
}

private struct ExplicitCheckForUpdatesButton: View {
    @ObservedObject var updaterVM: SparkleUpdaterViewModel

    var body: some View {
        Button("Check for Updates…") {
            updaterVM.checkForUpdates()
        }
        .disabled(!updaterVM.canCheckForUpdates)
    }
}

private struct EnvironmentCheckForUpdatesButton: View {
    @EnvironmentObject private var updaterVM: SparkleUpdaterViewModel

    var body: some View {
        Button("Check for Updates…") {
            updaterVM.checkForUpdates()
        }
        .disabled(!updaterVM.canCheckForUpdates)
    }
}