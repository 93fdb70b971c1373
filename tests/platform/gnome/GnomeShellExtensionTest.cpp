// SPDX-License-Identifier: GPL-3.0-or-later
// Vesk's hold on its GNOME Shell extension, against GNOME Shell 48 with the
// extension from the source tree: only Vesk is served, a Vesk that dies
// leaves the desktop as it found it, and Vesk tells truthfully why the
// extension cannot serve it; a shell that dies leaves the user's settings
// as they were once it starts again.
#include "LogCapture.h"
#include "WaylandTestCompositor.h"

#include "platform/gnome/GnomeShellExtension.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

using vesk::platform::GnomeShellExtension;
using State = vesk::platform::GnomeShellExtensionState;

namespace {

constexpr QRgb red = 0xd02020;
// The bed's desktop background.
constexpr QRgb background = 0x404850;
const char* const busVariable = "VESK_GNOME_TEST_BUS";
const char* const hiddenPidVariable = "VESK_GNOME_TEST_HIDDEN_PID";

QDBusMessage extensionCall(const QString& method, const QVariantList& arguments = {})
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(QStringLiteral("org.vesk.Vesk.Shell"), QStringLiteral("/org/vesk/Vesk/Shell"),
                                       QStringLiteral("org.vesk.Vesk.Shell1"), method);
    call.setArguments(arguments);
    return call;
}

QDBusMessage shellExtensionsCall(const QString& method)
{
    return QDBusMessage::createMethodCall(QStringLiteral("org.gnome.Shell"), QStringLiteral("/org/gnome/Shell"),
                                          QStringLiteral("org.gnome.Shell.Extensions"), method)
           << GnomeShellExtension::uuid;
}

class GnomeShellExtensionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString missing = WaylandTestCompositor::missingTools(WaylandCompositor::gnome_shell_48);
        if (!missing.isEmpty())
            GTEST_SKIP() << "needs " << missing.toStdString();
    }

    ::testing::AssertionResult start(const WaylandTestCompositor::Layout& layout = {})
    {
        if (shell_.start(WaylandCompositor::gnome_shell_48, layout))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << shell_.error().toStdString();
    }

    void TearDown() override
    {
        for (const QString& name : connections_)
            QDBusConnection::disconnectFromBus(name);
    }

    QDBusConnection connect()
    {
        connections_ << QUuid::createUuid().toString();
        return QDBusConnection::connectToBus(shell_.dbusAddress(), connections_.back());
    }

    static bool waitUntil(const std::function<bool()>& condition)
    {
        return WaylandTestCompositor::waitUntil(condition);
    }

    // Whether mutter has the process's window minimised, as the shell itself says.
    bool minimizedInTheShell(qint64 pid) const
    {
        return shell_.shellEval(QStringLiteral("global.get_window_actors().map(actor => actor.meta_window)"
                                               ".filter(window => window.get_pid() === %1)"
                                               ".every(window => window.minimized)")
                                    .arg(pid))
               == QStringLiteral("true");
    }

    WaylandTestCompositor shell_;
    QStringList connections_;
};

// Any caller but the owner of org.vesk.Vesk is refused, the owner of the
// moment alone is served, and a refused request does nothing.
TEST_F(GnomeShellExtensionTest, ServesTheOwnerOfVeskAlone)
{
    ASSERT_TRUE(start());
    const qint64 pid = shell_.startClient({QStringLiteral("--color"), QStringLiteral("d02020")});
    ASSERT_GT(pid, 0);
    qDBusRegisterMetaType<QList<QRect>>();
    QDBusConnection other = connect();
    QDBusConnection first = connect();
    auto vesk = std::make_unique<GnomeShellExtension>(first);
    ASSERT_TRUE(vesk->registerVesk());
    ASSERT_TRUE(waitUntil([&] { return vesk->state() == State::ready; }));

    for (const QDBusMessage& call :
         {extensionCall(QStringLiteral("GetWindows")), extensionCall(QStringLiteral("HideProcess"), {pid}),
          extensionCall(QStringLiteral("SetOverlay"), {true, QVariant::fromValue(QList<QRect>())})}) {
        const QDBusMessage answer = other.call(call);
        EXPECT_EQ(answer.errorName().toStdString(), "org.vesk.Vesk.Shell1.Error.NotVesk")
            << call.member().toStdString();
    }
    const auto windows = vesk->windows();
    const auto client =
        std::find_if(windows.begin(), windows.end(), [&](const auto& window) { return window.pid == pid; });
    ASSERT_NE(client, windows.end());
    EXPECT_FALSE(client->minimized);
    EXPECT_FALSE(minimizedInTheShell(pid));
    ASSERT_TRUE(shell_.pointerMove(QPoint(321, 234)));
    EXPECT_EQ(vesk->pointer().at, QPoint(321, 234));
    // The black goes up for Vesk alone, with its hole where Vesk asks.
    const QPoint outside(client->frame.right() + 20, client->frame.bottom() + 20);
    const auto colourAt = [&](QPoint point) { return shell_.screenshot().pixel(point) & 0xffffff; };
    EXPECT_NE(colourAt(outside), 0x000000u);
    vesk->setOverlay(true, {client->frame});
    EXPECT_TRUE(waitUntil([&] {
        const QImage shot = shell_.screenshot();
        return (shot.pixel(outside) & 0xffffff) == 0x000000
               && WaylandTestCompositor::rectOfColour(shot, red) == client->frame;
    }));

    // Once another process owns the name, it is served and the first no longer.
    vesk.reset();
    ASSERT_TRUE(other.registerService(QStringLiteral("org.vesk.Vesk")));
    EXPECT_EQ(other.call(extensionCall(QStringLiteral("GetWindows"))).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(first.call(extensionCall(QStringLiteral("GetWindows"))).errorName().toStdString(),
              "org.vesk.Vesk.Shell1.Error.NotVesk");
    // A request refused goes to Vesk's log.
    vesk::test::LogCapture log;
    GnomeShellExtension notVesk(first);
    notVesk.hideProcess(pid);
    EXPECT_TRUE(waitUntil([&] { return log.contains(QStringLiteral("did not take HideProcess")); }));
}

// A move alone is reported in the list of the next frame: once the shell
// has the window at its new place and has gone through the start of a
// frame, Vesk holds the new list (the time it took is the test's
// "windowsChangedAfterMoveMs" property).
TEST_F(GnomeShellExtensionTest, ReportsAMoveInTheNextFrame)
{
    ASSERT_TRUE(start());
    const qint64 pid = shell_.startClient({QStringLiteral("--color"), QStringLiteral("d02020")});
    ASSERT_GT(pid, 0);
    GnomeShellExtension vesk(connect());
    ASSERT_TRUE(vesk.registerVesk());
    ASSERT_TRUE(waitUntil([&] { return vesk.state() == State::ready; }));
    std::optional<vesk::platform::GnomeShellWindow> reported;
    QObject::connect(&vesk, &GnomeShellExtension::windowsChanged, [&](const auto& windows) {
        for (const auto& window : windows) {
            if (window.pid == pid)
                reported = window;
        }
    });
    const auto listed = [&]() -> std::optional<vesk::platform::GnomeShellWindow> {
        for (const auto& window : vesk.windows()) {
            if (window.pid == pid && window.frame.isValid())
                return window;
        }
        return std::nullopt;
    };
    ASSERT_TRUE(waitUntil([&] { return listed().has_value(); }));
    const QRect moved(listed()->frame.topLeft() + QPoint(40, 30), listed()->frame.size());
    QElapsedTimer took;
    took.start();
    vesk.place(listed()->id, moved);
    ASSERT_TRUE(waitUntil([&] { return listed()->frame == moved; }));
    // The shell's next frame begins; the list it sent comes before the answer to Vesk's next call.
    ASSERT_EQ(shell_.shellEval(QStringLiteral("new Promise(done => global.compositor.get_laters().add("
                                              "Meta.LaterType.BEFORE_REDRAW, () => done(true)))")),
              QStringLiteral("true"));
    ASSERT_TRUE(listed().has_value());
    QCoreApplication::processEvents();
    ASSERT_TRUE(reported.has_value());
    EXPECT_EQ(reported->frame, moved);
    ::testing::Test::RecordProperty("windowsChangedAfterMoveMs", int(took.elapsed()));
}

// Killed while it hides a program, holds the desktop and shows the black,
// Vesk leaves the program's window back on the screen.
TEST_F(GnomeShellExtensionTest, AVeskThatDiesLeavesTheDesktopUsable)
{
    ASSERT_TRUE(start());
    const qint64 pid = shell_.startClient({QStringLiteral("--color"), QStringLiteral("d02020")});
    ASSERT_GT(pid, 0);
    QRect shown;
    ASSERT_TRUE(
        waitUntil([&] { return !(shown = WaylandTestCompositor::rectOfColour(shell_.screenshot(), red)).isEmpty(); }));

    QProcess vesk;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(busVariable), shell_.dbusAddress());
    environment.insert(QString::fromLatin1(hiddenPidVariable), QString::number(pid));
    vesk.setProcessEnvironment(environment);
    vesk.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    vesk.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--gtest_also_run_disabled_tests"),
                QStringLiteral("--gtest_filter=GnomeShellDyingVesk.DISABLED_HidesHoldsAndBlacksOut")});
    ASSERT_TRUE(vesk.waitForStarted());
    ASSERT_TRUE(waitUntil([&] {
        return minimizedInTheShell(pid) && WaylandTestCompositor::rectOfColour(shell_.screenshot(), red).isEmpty();
    }));

    vesk.kill();
    ASSERT_TRUE(vesk.waitForFinished());
    EXPECT_TRUE(waitUntil([&] {
        return !minimizedInTheShell(pid) && WaylandTestCompositor::rectOfColour(shell_.screenshot(), red) == shown;
    }));
}

// Switched off by the user mid-session, the extension gives back what Vesk hid.
TEST_F(GnomeShellExtensionTest, DisablingTheExtensionShowsWhatVeskHid)
{
    ASSERT_TRUE(start());
    const qint64 pid = shell_.startClient({QStringLiteral("--color"), QStringLiteral("d02020")});
    ASSERT_GT(pid, 0);
    QDBusConnection bus = connect();
    GnomeShellExtension vesk(bus);
    ASSERT_TRUE(vesk.registerVesk());
    ASSERT_TRUE(waitUntil([&] { return vesk.state() == State::ready; }));
    vesk.hideProcess(pid);
    ASSERT_TRUE(waitUntil([&] { return minimizedInTheShell(pid); }));

    ASSERT_EQ(bus.call(shellExtensionsCall(QStringLiteral("DisableExtension"))).type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(waitUntil([&] { return !minimizedInTheShell(pid); }));
    EXPECT_EQ(vesk.state(), State::disabled);
}

// The emergency hotkey takes its chord from mutter's own binding that holds
// it; a shell that ends meanwhile (a crash, a power cut) leaves the user's
// binding changed only until the shell's next start.
TEST_F(GnomeShellExtensionTest, TheNextShellGivesBackTheChordTheHotkeyTook)
{
    ASSERT_TRUE(start());
    // The binding's chords as JSON, once `change` (JavaScript on its `settings`) is made as the user makes it.
    const auto binding = [&](const QString& change = QString()) {
        return shell_.shellEval(QStringLiteral("(async () => {"
                                               "  const Gio = (await import('gi://Gio')).default;"
                                               "  const settings = new Gio.Settings({"
                                               "      schema_id: 'org.gnome.mutter.keybindings'});"
                                               "  %1"
                                               "  return settings.get_strv('cancel-input-capture');"
                                               "})()")
                                    .arg(change));
    };
    const QString chord = QStringLiteral("<Super><Shift>Escape");
    const QString held = binding();
    ASSERT_TRUE(held.contains(chord)) << held.toStdString();
    GnomeShellExtension vesk(connect());
    ASSERT_TRUE(vesk.registerVesk());
    const auto restart = [&] {
        shell_.killCompositor();
        return shell_.restartGnomeShell() && waitUntil([&] { return vesk.state() == State::ready; });
    };
    ASSERT_TRUE(waitUntil([&] { return vesk.state() == State::ready; }));
    vesk.setEmergencyHotkey(chord);
    ASSERT_TRUE(waitUntil([&] { return binding() == QStringLiteral("[]"); }));

    ASSERT_TRUE(restart()) << shell_.error().toStdString();
    EXPECT_EQ(binding().toStdString(), held.toStdString());

    // Given back while the shell runs, the chord is the user's again: a later start leaves it where the user put it.
    vesk.setEmergencyHotkey(chord);
    ASSERT_TRUE(waitUntil([&] { return binding() == QStringLiteral("[]"); }));
    vesk.setEmergencyHotkey(QString());
    ASSERT_TRUE(waitUntil([&] { return binding() == held; }));
    const QString moved =
        binding(QStringLiteral("settings.set_strv('cancel-input-capture', ['<Super>F12']); Gio.Settings.sync();"));
    ASSERT_EQ(moved.toStdString(), R"(["<Super>F12"])");
    ASSERT_TRUE(restart()) << shell_.error().toStdString();
    EXPECT_EQ(binding().toStdString(), moved.toStdString());
}

// While the desktop is held no banner shows; letting go gives the banners'
// block back as it was: none, or another extension's, which stays.
TEST_F(GnomeShellExtensionTest, TheHeldDesktopBlocksBannersAndGivesTheBlockBackAsItWas)
{
    ASSERT_TRUE(start());
    GnomeShellExtension vesk(connect());
    ASSERT_TRUE(vesk.registerVesk());
    ASSERT_TRUE(waitUntil([&] { return vesk.state() == State::ready; }));
    // The extension answers a call once it has carried out the requests before it.
    const auto hold = [&](bool held) {
        vesk.holdDesktop(held);
        vesk.windows();
    };
    const auto bannerShown = [&] {
        const QImage shot = shell_.screenshot();
        return !shot.isNull() && (shot.pixel(640, 100) & 0xffffff) != background;
    };
    // No notice and no banner: the shell's own notices of its start may come late.
    const auto quiet = [&] {
        shell_.shellEval(QStringLiteral("Main.messageTray.getSources().forEach(source => source.destroy())"));
        return waitUntil([&] { return !bannerShown(); });
    };
    const auto notify = [&] { shell_.shellEval(QStringLiteral("Main.notify('Vesk test', 'A banner')")); };
    // Whether the test's notice waits in the tray's queue for its banner.
    const auto waits = [&] {
        return shell_.shellEval(
                   QStringLiteral("Main.messageTray._notificationQueue.some(notice => notice.title === 'Vesk test')"))
               == QStringLiteral("true");
    };

    ASSERT_TRUE(quiet());
    hold(true);
    notify();
    EXPECT_TRUE(waitUntil(waits));
    hold(false);
    EXPECT_TRUE(waitUntil([&] { return !waits() && bannerShown(); }));

    ASSERT_TRUE(quiet());
    shell_.shellEval(QStringLiteral("Main.messageTray.bannerBlocked = true"));
    hold(true);
    hold(false);
    notify();
    EXPECT_TRUE(waitUntil(waits));
    shell_.shellEval(QStringLiteral("Main.messageTray.bannerBlocked = false"));
    EXPECT_TRUE(waitUntil([&] { return !waits(); }));
}

// Run by AVeskThatDiesLeavesTheDesktopUsable as a process of its own, until it is killed.
TEST(GnomeShellDyingVesk, DISABLED_HidesHoldsAndBlacksOut)
{
    const QString name = QStringLiteral("dying");
    GnomeShellExtension vesk(QDBusConnection::connectToBus(qEnvironmentVariable(busVariable), name));
    ASSERT_TRUE(vesk.registerVesk());
    ASSERT_TRUE(WaylandTestCompositor::waitUntil([&] { return vesk.state() == State::ready; }));
    vesk.hideProcess(qEnvironmentVariable(hiddenPidVariable).toLongLong());
    vesk.holdDesktop(true);
    vesk.setOverlay(true, {});
    WaylandTestCompositor::waitUntil([] { return false; }, 300000);
}

// The extension's metadata with one field changed.
QJsonObject metadataWith(const QString& key, const QJsonValue& value)
{
    QFile file(QStringLiteral(VESK_GNOME_EXTENSION_SOURCE "/metadata.json"));
    QJsonObject metadata =
        file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    if (!key.isEmpty())
        metadata.insert(key, value);
    return metadata;
}

bool writeMetadata(const QString& folder, const QJsonObject& metadata)
{
    QFile file(folder + QStringLiteral("/metadata.json"));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(QJsonDocument(metadata).toJson()) > 0;
}

// What Vesk says of the extension as it is switched, updated and removed on
// the shell, step by step on one shell.
TEST_F(GnomeShellExtensionTest, SaysWhyTheExtensionCannotServe)
{
    ASSERT_TRUE(start());
    GnomeShellExtension vesk(connect());
    ASSERT_TRUE(vesk.registerVesk());
    // The shell reads the extension's metadata anew, as after an update of its files.
    const auto installAndReload = [&](const QJsonObject& metadata) {
        return writeMetadata(shell_.gnomeExtensionFolder(), metadata)
               && shell_.shellEval(QStringLiteral("(async () => {"
                                                  "  const manager = Main.extensionManager;"
                                                  "  await manager.reloadExtension(manager.lookup('%1'));"
                                                  "  return true;"
                                                  "})()")
                                       .arg(GnomeShellExtension::uuid))
                      == QStringLiteral("true");
    };
    const auto callShell = [&](const QString& method) {
        return QDBusConnection(connections_.front()).call(shellExtensionsCall(method)).type()
               == QDBusMessage::ReplyMessage;
    };

    struct Step {
        const char* what;
        std::function<bool()> take;
        State says;
    };
    const std::vector<Step> steps{
        {"as installed and enabled", [] { return true; }, State::ready},
        {"a release for other shells only",
         [&] {
             return installAndReload(metadataWith(QStringLiteral("shell-version"), QJsonArray{QStringLiteral("44")}));
         },
         State::failed},
        {"Vesk's release again", [&] { return installAndReload(metadataWith({}, {})); }, State::ready},
        {"disabled by the user", [&] { return callShell(QStringLiteral("DisableExtension")); }, State::disabled},
        {"uninstalled by the user", [&] { return callShell(QStringLiteral("UninstallExtension")); },
         State::notInstalled},
        {"the shell gone",
         [&] {
             shell_.killCompositor();
             return true;
         },
         State::shellAbsent},
    };
    for (const Step& step : steps) {
        ASSERT_TRUE(step.take()) << step.what;
        EXPECT_TRUE(waitUntil([&] { return vesk.state() == step.says; }))
            << step.what << ": says " << GnomeShellExtension::describe(vesk.state()).toStdString();
    }
}

// The shell runs the release it loaded at its start until the user logs out:
// one older or newer than Vesk's is said so.
TEST_F(GnomeShellExtensionTest, SaysTheShellRunsAnotherRelease)
{
    QTemporaryDir other(QStringLiteral("/tmp/vesk-gnome-extension-XXXXXX"));
    ASSERT_TRUE(other.isValid());
    const QDir source(QStringLiteral(VESK_GNOME_EXTENSION_SOURCE));
    for (const QString& name : source.entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(source.filePath(name), other.filePath(name)));
    ASSERT_TRUE(writeMetadata(other.path(),
                              metadataWith(QStringLiteral("version"), int(GnomeShellExtension::builtVersion() + 1))));
    shell_.setGnomeExtension(other.path());
    ASSERT_TRUE(start());
    GnomeShellExtension vesk(connect());
    ASSERT_TRUE(vesk.registerVesk());
    EXPECT_TRUE(waitUntil([&] { return vesk.state() == State::otherVersion; }))
        << GnomeShellExtension::describe(vesk.state()).toStdString();
}

// The extension's folder packs as GNOME's own tool packs an extension for
// extensions.gnome.org, with every file of it, and its metadata names it as
// Vesk asks for it.
TEST(GnomeShellExtensionPackage, PacksWithItsMetadata)
{
    QFile file(QStringLiteral(VESK_GNOME_EXTENSION_SOURCE "/metadata.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QJsonParseError error;
    const QJsonObject metadata = QJsonDocument::fromJson(file.readAll(), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    EXPECT_EQ(metadata.value(QStringLiteral("uuid")).toString(), GnomeShellExtension::uuid);
    EXPECT_EQ(metadata.value(QStringLiteral("name")).toString(), QStringLiteral("Vesk"));
    EXPECT_EQ(metadata.value(QStringLiteral("shell-version")).toArray(),
              (QJsonArray{QStringLiteral("45"), QStringLiteral("46"), QStringLiteral("47"), QStringLiteral("48"),
                          QStringLiteral("49")}));
    EXPECT_GT(metadata.value(QStringLiteral("version")).toInteger(-1), 0);

    // Debian 12's gnome-extensions (43) packs no extension of 45's form: the Debian 13 root's packs.
    const QString missing = WaylandTestCompositor::missingTools(WaylandCompositor::gnome_shell_48);
    if (!missing.isEmpty())
        GTEST_SKIP() << "packing needs " << missing.toStdString();
    const QString root = qEnvironmentVariableIsEmpty("VESK_DEBIAN13_ROOT") ? QStringLiteral("/var/cache/vesk/debian13")
                                                                           : qEnvironmentVariable("VESK_DEBIAN13_ROOT");
    const auto runInRoot = [&root](const QStringList& command, QByteArray* output = nullptr) {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral("/usr/sbin/chroot"), QStringList{root} + command);
        const bool ran =
            process.waitForFinished() && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
        if (output)
            *output = process.readAll();
        return ran;
    };
    QTemporaryDir folder(QStringLiteral("/tmp/vesk-gnome-pack-XXXXXX"));
    ASSERT_TRUE(folder.isValid());
    const QString source = folder.filePath(QStringLiteral("vesk@vesk.org"));
    ASSERT_TRUE(QDir().mkpath(source));
    QStringList pack{QStringLiteral("gnome-extensions"), QStringLiteral("pack"), QStringLiteral("--force"),
                     QStringLiteral("--out-dir"),        folder.path(),          source};
    const QDir extension(QStringLiteral(VESK_GNOME_EXTENSION_SOURCE));
    const QStringList files = extension.entryList(QDir::Files);
    for (const QString& name : files) {
        ASSERT_TRUE(QFile::copy(extension.filePath(name), source + QLatin1Char('/') + name));
        if (name != QStringLiteral("extension.js") && name != QStringLiteral("metadata.json"))
            pack << QStringLiteral("--extra-source=") + name;
    }
    QByteArray output;
    ASSERT_TRUE(runInRoot(pack, &output)) << output.toStdString();
    ASSERT_TRUE(
        runInRoot({QStringLiteral("python3"), QStringLiteral("-c"),
                   QStringLiteral("import sys, zipfile; print('\\n'.join(zipfile.ZipFile(sys.argv[1]).namelist()))"),
                   folder.filePath(QStringLiteral("vesk@vesk.org.shell-extension.zip"))},
                  &output))
        << output.toStdString();
    QStringList packed = QString::fromUtf8(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    packed.sort();
    EXPECT_EQ(packed, files);
}

} // namespace
