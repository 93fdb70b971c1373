// SPDX-License-Identifier: GPL-3.0-or-later
#include "update/OwnFolderInstallation.h"

#include "core/FileIO.h"
#include "update/UpdateVersion.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <QThread>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace vesk {

namespace {

const QString currentLinkName = QStringLiteral("current");
const QString incomingPrefix = QStringLiteral(".incoming-");
// The version install() put in place, waiting for its start trial.
const QString pendingRecord = QStringLiteral(".pending-version");
// The version whose start trial failed, until the user has been told.
const QString didNotStartRecord = QStringLiteral(".did-not-start");
// The file a version on trial writes once its main window is up.
const QString startedFilePrefix = QStringLiteral(".started-");
// How often a start trial looks for the confirmation.
constexpr double trialPollSeconds = 0.05;

// A version names a folder: no separators, no "." or "..".
bool isFolderName(const QString& version)
{
    static const QRegularExpression form(QStringLiteral("^[0-9A-Za-z][0-9A-Za-z.-]*$"));
    return form.match(version).hasMatch() && !version.contains(QStringLiteral(".."));
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Run in a child between fork and exec: the child gets SIGKILL when the
// thread that started it ends, and so when Vesk ends, however it ends.
void endWithParent()
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
}

// Removes what is at `path` without ever following a link: a link (to a
// folder or not) or a file is unlinked, a real folder is removed with its
// contents (QDir::removeRecursively unlinks the links it finds inside, but
// given a link itself it empties the link's target). True when nothing is
// left there.
bool removeEntry(const QString& path)
{
    const QFileInfo entry(path);
    if (entry.isSymLink() || (entry.exists() && !entry.isDir()))
        return ::unlink(QFile::encodeName(path).constData()) == 0;
    if (!entry.exists())
        return true;
    return QDir(path).removeRecursively();
}

} // namespace

OwnFolderInstallation::OwnFolderInstallation(QString root, QString runningVersion, QString executableName)
    : root_(std::move(root))
    , runningVersion_(std::move(runningVersion))
    , executableName_(std::move(executableName))
{
}

OwnFolderInstallation::Origin OwnFolderInstallation::originOf(const QString& executablePath)
{
    if (of(executablePath))
        return Origin::ownFolder;
    const QString path = QDir::cleanPath(executablePath);
    if (path.startsWith(QStringLiteral("/usr/")) && !path.startsWith(QStringLiteral("/usr/local/")))
        return Origin::packageManager;
    return Origin::elsewhere;
}

std::optional<OwnFolderInstallation> OwnFolderInstallation::of(const QString& executablePath)
{
    const QFileInfo executable(executablePath);
    QDir bin = executable.absoluteDir();
    QDir versionFolder = bin;
    QDir versions = bin;
    if (bin.dirName() != QLatin1String("bin") || !versionFolder.cdUp() || !versions.cdUp() || !versions.cdUp()
        || versions.dirName() != QLatin1String("versions") || !isFolderName(versionFolder.dirName()))
        return std::nullopt;
    QDir root = versions;
    if (!root.cdUp() || !QFileInfo(root.filePath(currentLinkName)).isSymLink())
        return std::nullopt;
    return OwnFolderInstallation(root.absolutePath(), versionFolder.dirName(), executable.fileName());
}

QString OwnFolderInstallation::versionsFolder() const
{
    return root_ + QStringLiteral("/versions");
}

QString OwnFolderInstallation::executableOf(const QString& version) const
{
    return versionsFolder() + QLatin1Char('/') + version + QStringLiteral("/bin/") + executableName_;
}

QString OwnFolderInstallation::currentVersion() const
{
    const QString target = QFileInfo(root_ + QLatin1Char('/') + currentLinkName).symLinkTarget();
    const QFileInfo resolved(target);
    if (target.isEmpty() || resolved.absolutePath() != QFileInfo(versionsFolder()).absoluteFilePath())
        return {};
    return resolved.fileName();
}

std::optional<QString> OwnFolderInstallation::install(const QString& archivePath, const QString& version,
                                                      const std::atomic<bool>* cancelled) const
{
    if (!isFolderName(version))
        return QStringLiteral("\"%1\" cannot name a version's folder").arg(version);
    if (version == runningVersion_ || version == currentVersion())
        return QStringLiteral("version %1 is the one installed").arg(version);
    const std::optional<UpdateVersion> offered = UpdateVersion::parse(version);
    const std::optional<UpdateVersion> running = UpdateVersion::parse(runningVersion_);
    if (!offered || (running && !(*offered > *running)))
        return QStringLiteral("version %1 is not newer than the running %2").arg(version, runningVersion_);
    const QString staging = versionsFolder() + QLatin1Char('/') + incomingPrefix + version;
    const QString target = versionsFolder() + QLatin1Char('/') + version;
    removeEntry(staging);
    if (!QDir().mkpath(staging))
        return QStringLiteral("cannot create ") + staging;

    std::optional<QString> problem = unpack(archivePath, staging, cancelled);
    // An earlier try of this version that never became current makes way.
    if (!problem && !removeEntry(target))
        problem = QStringLiteral("cannot remove the earlier ") + target;
    if (!problem && std::rename(QFile::encodeName(staging).constData(), QFile::encodeName(target).constData()) != 0)
        problem = QStringLiteral("cannot move the unpacked version into place: ") + systemError();
    // Checked where it will run, so that a link that leads out of the folder
    // from there is found too.
    if (!problem) {
        problem = checkUnpacked(target, version);
        // Switched in only once it has started (startPendingVersion).
        if (!problem)
            problem = writeRecord(pendingRecord, version);
        if (problem)
            removeEntry(target);
    }
    removeEntry(staging);
    return problem;
}

std::optional<QString> OwnFolderInstallation::unpack(const QString& archivePath, const QString& folder,
                                                     const std::atomic<bool>* cancelled) const
{
    QProcess tar;
    tar.setProcessChannelMode(QProcess::MergedChannels);
    tar.setChildProcessModifier(endWithParent);
    tar.start(QStringLiteral("tar"),
              {QStringLiteral("--extract"), QStringLiteral("--gzip"), QStringLiteral("--no-same-owner"),
               QStringLiteral("--file"), archivePath, QStringLiteral("--directory"), folder});
    if (!tar.waitForStarted())
        return QStringLiteral("tar did not start: ") + tar.errorString();
    QElapsedTimer elapsed;
    elapsed.start();
    // A moment at a time, so that a cancel is heard.
    while (!tar.waitForFinished(100)) {
        const bool stopped = cancelled && *cancelled;
        if (stopped || elapsed.hasExpired(unpackTimeoutMs) || tar.state() == QProcess::NotRunning) {
            tar.kill();
            tar.waitForFinished();
            if (stopped)
                return QStringLiteral("the install was stopped: Vesk ends");
            if (elapsed.hasExpired(unpackTimeoutMs))
                return QStringLiteral("unpacking took too long");
            break;
        }
    }
    if (tar.exitStatus() != QProcess::NormalExit || tar.exitCode() != 0)
        return QStringLiteral("the archive could not be unpacked: ") + QString::fromLocal8Bit(tar.readAll()).trimmed();
    return std::nullopt;
}

std::optional<QString> OwnFolderInstallation::checkUnpacked(const QString& folder, const QString& version) const
{
    // The program, links resolved, must be the folder's own bin/vesk: a link
    // that leads elsewhere (bin -> /elsewhere/bin) would run another program,
    // and one that the next start cannot place in this layout turns updates off.
    const QString expected = QFileInfo(folder).canonicalFilePath() + QStringLiteral("/bin/") + executableName_;
    const QFileInfo program(folder + QStringLiteral("/bin/") + executableName_);
    if (!program.exists())
        return QStringLiteral("the archive has no program bin/") + executableName_;
    if (program.canonicalFilePath() != expected)
        return QStringLiteral("the archive's program bin/%1 leads out of its folder, to %2")
            .arg(executableName_, program.canonicalFilePath());
    if (!program.isFile() || !program.isExecutable())
        return QStringLiteral("the archive's bin/%1 is no executable file").arg(executableName_);
    // The feed's version is bound to what the publisher signed: the program's own.
    const ProgramVersion carried = programVersion(expected);
    if (!carried.problem.isEmpty())
        return QStringLiteral("the archive's program does not tell its version: ") + carried.problem;
    if (carried.version != version)
        return QStringLiteral("the archive's program is version %1, not the %2 the feed names")
            .arg(carried.version, version);
    return std::nullopt;
}

OwnFolderInstallation::ProgramVersion OwnFolderInstallation::programVersion(const QString& program)
{
    QProcess process;
    // No display is needed to answer --version, and none is used.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.setChildProcessModifier(endWithParent);
    process.start(program, {QStringLiteral("--version")});
    if (!process.waitForStarted())
        return {{}, QStringLiteral("it did not start: ") + process.errorString()};
    if (!process.waitForFinished(versionTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return {{}, QStringLiteral("it did not answer within %1 ms").arg(versionTimeoutMs)};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {{}, QStringLiteral("it failed")};
    // "Vesk 1.2.0", as QCommandLineParser's --version writes it.
    static const QRegularExpression form(QStringLiteral("^[^\\s]+ ([^\\s]+)\\n?$"));
    const QRegularExpressionMatch match = form.match(QString::fromUtf8(process.read(4096)));
    if (!match.hasMatch())
        return {{}, QStringLiteral("it wrote no \"<name> <version>\" line")};
    return {match.captured(1), {}};
}

// A new link beside `current`, renamed over it: the switch either happens whole or not at all.
std::optional<QString> OwnFolderInstallation::switchCurrentTo(const QString& version) const
{
    const QByteArray link = QFile::encodeName(root_ + QLatin1Char('/') + incomingPrefix + currentLinkName);
    const QByteArray current = QFile::encodeName(root_ + QLatin1Char('/') + currentLinkName);
    const QByteArray target = QFile::encodeName(QStringLiteral("versions/") + version);
    ::unlink(link.constData());
    if (::symlink(target.constData(), link.constData()) != 0)
        return QStringLiteral("cannot make the new link: ") + systemError();
    if (std::rename(link.constData(), current.constData()) != 0) {
        const QString error = systemError();
        ::unlink(link.constData());
        return QStringLiteral("cannot switch the current version: ") + error;
    }
    return std::nullopt;
}

void OwnFolderInstallation::removeOtherVersions() const
{
    if (currentVersion() != runningVersion_)
        return;
    const QDir versions(versionsFolder());
    const QString pending = pendingVersion();
    for (const QFileInfo& entry :
         versions.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden)) {
        // A link (to a folder or not) is unlinked, never followed.
        if (entry.fileName() != runningVersion_ && entry.fileName() != pending && (entry.isSymLink() || entry.isDir()))
            removeEntry(entry.filePath());
    }
}

QString OwnFolderInstallation::recordPath(const QString& name) const
{
    return root_ + QLatin1Char('/') + name;
}

// A small record in the root, replaced whole by a rename (a link there is replaced, never followed).
std::optional<QString> OwnFolderInstallation::writeRecord(const QString& name, const QString& version) const
{
    return writeFileReplacingLink(recordPath(name), version.toUtf8() + '\n');
}

// The version a record names; empty when there is none or it names no version's folder.
QString OwnFolderInstallation::readRecord(const QString& name) const
{
    const QFileInfo info(recordPath(name));
    if (info.isSymLink() || !info.isFile())
        return {};
    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString version = QString::fromUtf8(file.read(256)).trimmed();
    return isFolderName(version) ? version : QString();
}

std::optional<QString> OwnFolderInstallation::writableProblem() const
{
    for (const QString& folder : {root_, versionsFolder()}) {
        const QByteArray probe = QFile::encodeName(folder + QStringLiteral("/.write-test-")
                                                   + QString::number(QCoreApplication::applicationPid()));
        const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            return QStringLiteral("%1 (%2)").arg(folder, systemError());
        ::close(fd);
        ::unlink(probe.constData());
    }
    return std::nullopt;
}

QString OwnFolderInstallation::pendingVersion() const
{
    const QString version = readRecord(pendingRecord);
    if (version.isEmpty() || version == runningVersion_)
        return {};
    const QFileInfo folder(versionsFolder() + QLatin1Char('/') + version);
    return folder.isDir() && !folder.isSymLink() ? version : QString();
}

OwnFolderInstallation::StartTiming OwnFolderInstallation::StartTiming::real()
{
    StartTiming timing;
    timing.now = [] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    };
    timing.pause = [](double seconds) { QThread::usleep(static_cast<unsigned long>(seconds * 1e6)); };
    return timing;
}

namespace {

// Starts `program` in a session (and process group) of its own, as a
// detached start does, with `variable` set in its environment. Its process
// id, or -1.
pid_t spawnWith(const QString& program, const QStringList& arguments, const char* variable, const QString& value)
{
    std::vector<QByteArray> texts{QFile::encodeName(program)};
    for (const QString& argument : arguments)
        texts.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    const QByteArray assignment = QByteArray(variable) + '=';
    std::vector<QByteArray> environment;
    for (char** entry = environ; *entry; ++entry) {
        if (!QByteArray(*entry).startsWith(assignment))
            environment.emplace_back(*entry);
    }
    environment.push_back(assignment + QFile::encodeName(value));
    std::vector<char*> envp;
    for (QByteArray& text : environment)
        envp.push_back(text.data());
    envp.push_back(nullptr);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = -1;
    const int error = posix_spawn(&pid, texts.front().constData(), nullptr, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    return error == 0 ? pid : -1;
}

// Whether the child has ended (and is reaped); its wait status in `status`.
bool hasEnded(pid_t pid, int* status)
{
    const pid_t result = ::waitpid(pid, status, WNOHANG);
    return result == pid || (result < 0 && errno == ECHILD);
}

// Ends a child that did not confirm, and all it started in its process
// group: SIGTERM, then SIGKILL once the time is up.
void endChild(pid_t pid, const OwnFolderInstallation::StartTiming& timing)
{
    int status = 0;
    ::kill(-pid, SIGTERM);
    ::kill(pid, SIGTERM);
    const double deadline = timing.now() + timing.endLimitSeconds;
    while (!hasEnded(pid, &status)) {
        if (timing.now() >= deadline) {
            ::kill(-pid, SIGKILL);
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return;
        }
        timing.pause(trialPollSeconds);
    }
    // What it started in its group goes too.
    ::kill(-pid, SIGKILL);
}

QString endText(int status)
{
    if (WIFEXITED(status))
        return QStringLiteral("it ended with status %1").arg(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return QStringLiteral("it was ended by signal %1").arg(WTERMSIG(status));
    return QStringLiteral("it ended");
}

} // namespace

OwnFolderInstallation::StartTrial OwnFolderInstallation::startPendingVersion(const QStringList& arguments,
                                                                             const StartTiming& timing) const
{
    StartTrial trial;
    if (currentVersion() != runningVersion_)
        return trial;
    trial.version = pendingVersion();
    if (trial.version.isEmpty()) {
        ::unlink(QFile::encodeName(recordPath(pendingRecord)).constData());
        return trial;
    }
    const QString startedFile = recordPath(startedFilePrefix + trial.version);
    removeEntry(startedFile);
    const auto confirmed = [&] { return QFileInfo(startedFile).isFile(); };

    const pid_t pid = spawnWith(executableOf(trial.version), arguments, startedFileVariable, startedFile);
    if (pid < 0) {
        trial.problem = QStringLiteral("its program could not be started: ") + systemError();
    } else {
        const double deadline = timing.now() + timing.confirmLimitSeconds;
        int status = 0;
        for (;;) {
            if (confirmed())
                break;
            if (hasEnded(pid, &status)) {
                // It may have confirmed just before it ended (a user who quits at once).
                if (!confirmed())
                    trial.problem = endText(status) + QStringLiteral(" before its main window was up");
                break;
            }
            if (timing.now() >= deadline) {
                trial.problem =
                    QStringLiteral("its main window was not up within %1 s").arg(timing.confirmLimitSeconds);
                endChild(pid, timing);
                break;
            }
            timing.pause(trialPollSeconds);
        }
    }
    removeEntry(startedFile);

    if (trial.problem.isEmpty()) {
        trial.outcome = StartTrial::Outcome::started;
        // Kept pending (and so kept on disk) while `current` does not name it.
        if (const std::optional<QString> problem = switchCurrentTo(trial.version))
            trial.problem = *problem;
        else
            ::unlink(QFile::encodeName(recordPath(pendingRecord)).constData());
        return trial;
    }
    trial.outcome = StartTrial::Outcome::didNotStart;
    ::unlink(QFile::encodeName(recordPath(pendingRecord)).constData());
    removeEntry(versionsFolder() + QLatin1Char('/') + trial.version);
    writeRecord(didNotStartRecord, trial.version);
    return trial;
}

std::optional<QString> OwnFolderInstallation::takeVersionThatDidNotStart() const
{
    const QString version = readRecord(didNotStartRecord);
    removeEntry(recordPath(didNotStartRecord));
    return version.isEmpty() ? std::nullopt : std::optional<QString>(version);
}

bool OwnFolderInstallation::confirmStarted()
{
    const QString path = qEnvironmentVariable(startedFileVariable);
    if (path.isEmpty())
        return false;
    qunsetenv(startedFileVariable);
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
           && file.write(QByteArray::number(QCoreApplication::applicationPid()) + '\n') > 0;
}

} // namespace vesk
