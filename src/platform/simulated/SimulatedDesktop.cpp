// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/simulated/SimulatedDesktop.h"

#include "core/Scheduler.h"
#include "platform/DefaultsDomains.h"
#include "platform/FileBrowser.h"
#include "platform/WindowAccessibility.h"
#include "platform/simulated/DefaultsDomainsFile.h"
#include "platform/simulated/DesktopAccessibility.h"
#include "platform/simulated/DesktopApplicationActivity.h"
#include "platform/simulated/DesktopBundleReader.h"
#include "platform/simulated/DesktopCommandRunner.h"
#include "platform/simulated/DesktopEventSystem.h"
#include "platform/simulated/DesktopFileBrowser.h"
#include "platform/simulated/DesktopScreenCapturer.h"
#include "platform/simulated/DesktopScreenProvider.h"
#include "platform/simulated/DesktopWindowListProvider.h"
#include "platform/simulated/DesktopWorkspace.h"
#include "platform/simulated/ScenarioOnDesktop.h"

namespace vesk::platform {

// Initialisers that dereference another member, such as defaultsFile_ with *defaults_ or
// accessibility_ with *accessibilityBackend_, need it declared earlier, since C++ initialises
// members in declaration order.
SimulatedDesktop::SimulatedDesktop(Scheduler& scheduler, QString desktopRoot, QObject* parent)
    : QObject(parent)
    , scheduler_(scheduler)
    , bundles_(std::move(desktopRoot))
    , displayLayout_(*this)
    , windowStack_(*this)
    , processes_(*this)
    , ownWindows_(*this)
    , ownProcess_(*this)
    , defaults_(std::make_unique<DefaultsDomains>())
    , defaultsFile_(std::make_unique<DefaultsDomainsFile>(*defaults_))
    , commandRunner_(std::make_unique<DesktopCommandRunner>(*this))
    , accessibilityBackend_(std::make_unique<DesktopAccessibility>(*this))
    , accessibility_(std::make_unique<WindowAccessibility>(*accessibilityBackend_))
    , events_(std::make_unique<DesktopEventSystem>(*this))
    , workspace_(std::make_unique<DesktopWorkspace>(*this))
    , windowList_(std::make_unique<DesktopWindowListProvider>(*this))
    , screens_(std::make_unique<DesktopScreenProvider>(*this))
    , screenCapturer_(std::make_unique<DesktopScreenCapturer>(*this))
    , filesBackend_(std::make_unique<DesktopFileBrowser>(*this))
    , files_(std::make_unique<FileBrowser>(*filesBackend_))
    , bundleReader_(std::make_unique<DesktopBundleReader>())
{
    // Vesk's process is on the desktop from the start.
    ownProcess_.setOwnApplication(ownProcess_.ownApplication());
    // Created in the body, after every member is initialised; the diagnostics object takes the
    // workspace.
    applicationActivity_ = std::make_unique<DesktopApplicationActivity>(*this);
    diagnostics_ = std::make_unique<DesktopDiagnostics>(*workspace_);
}

// The workspace is reset explicitly before the other members are destroyed in reverse declaration
// order.
SimulatedDesktop::~SimulatedDesktop()
{
    // Launch completions still queued run before the model goes away.
    workspace_.reset();
}

bool SimulatedDesktop::keepDefaultsDomainsIn(const QString& path)
{
    // The flag is kept for later scenario building, which then leaves the scenario's own defaults
    // out; it is also what this method returns.
    defaultsFromEarlierDesktop_ = defaultsFile_->keepInFile(path);
    // The running Dock started with what the domains held.
    processes_.readDockPreferences();
    return defaultsFromEarlierDesktop_;
}

PlatformInterfaces SimulatedDesktop::interfaces()
{
    // Returns references into this desktop, valid only while it lives; some objects fill two
    // fields, e.g. screens_ serves screens and screenChanges, ownProcess_ presentationOptions and
    // ownApplication.
    return PlatformInterfaces{
        .windowList = *windowList_,
        .screens = *screens_,
        .screenChanges = *screens_,
        .workspace = *workspace_,
        .files = *files_,
        .bundles = *bundleReader_,
        .accessibility = *accessibility_,
        .eventTaps = *events_,
        .defaultsDomains = *defaults_,
        .commandRunner = *commandRunner_,
        .ownWindows = ownWindows_,
        .presentationOptions = ownProcess_,
        .ownApplication = ownProcess_,
        .pointer = pointer_,
        .permissions = permissions_,
        .reduceMotion = reduceMotion_,
        .screenCapture = *screenCapturer_,
        .diagnosticPayloads = *diagnostics_,
        .systemInfo = systemInfo_,
        .applicationActivity = *applicationActivity_,
        .storeTransactions = storeTransactions_,
    };
}

QString SimulatedDesktop::applyScenario(const DesktopScenario& scenario)
{
    // Returns the first error, or an empty string on success; anything applied before an error
    // stays.
    return buildScenarioOnDesktop(*this, scenario);
}

QList<QVariantMap> SimulatedDesktop::copyWindowInfo(int options) const
{
    // Answers from the same window list provider that interfaces() hands out.
    return windowList_->copyWindowInfo(options);
}

} // namespace vesk::platform
