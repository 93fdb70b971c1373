// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktopsettings/GSettingsTool.h"

#include <QDir>
#include <QFile>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// GIO's headers name a member `signals`, which Qt's headers define as a keyword.
#pragma push_macro("signals")
#undef signals
#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>
#pragma pop_macro("signals")

namespace vesk::platform {

// Where the tool's environment keeps the settings and the schemas.
struct GSettingsPlaces {
    // GSETTINGS_BACKEND as the environment names it ("keyfile", "memory", ...).
    QByteArray backend;
    // This process's own GSETTINGS_BACKEND, and whether it is the same name.
    QByteArray processBackend;
    // Set by comparing the two names, so both unset counts as the same backend: this process's
    // default.
    bool backendIsThisProcess = false;
    // The key file of the "keyfile" backend.
    QByteArray keyFile;
    // The schema folders of XDG_DATA_DIRS and XDG_DATA_HOME, the lowest
    // precedence first, then those GSETTINGS_SCHEMA_DIR names, likewise.
    std::vector<QByteArray> schemaFolders;
    // Unlike schemaFolders, a compiled file here that cannot be read fails the whole call.
    std::vector<QByteArray> namedSchemaFolders;
};

namespace {

// A unique_ptr deleter that calls the GLib release function given as template argument; unique_ptr
// never calls it on null.
template <auto free>
struct Freeing {
    template <typename T>
    void operator()(T* pointer) const
    {
        free(pointer);
    }
};
using SchemaSource = std::unique_ptr<GSettingsSchemaSource, Freeing<&g_settings_schema_source_unref>>;
using Schema = std::unique_ptr<GSettingsSchema, Freeing<&g_settings_schema_unref>>;
using SchemaKey = std::unique_ptr<GSettingsSchemaKey, Freeing<&g_settings_schema_key_unref>>;
using Variant = std::unique_ptr<GVariant, Freeing<&g_variant_unref>>;
using Backend = std::unique_ptr<GSettingsBackend, Freeing<&g_object_unref>>;
using Settings = std::unique_ptr<GSettings, Freeing<&g_object_unref>>;
using Error = std::unique_ptr<GError, Freeing<&g_error_free>>;
using KeyFile = std::unique_ptr<GKeyFile, Freeing<&g_key_file_unref>>;
using Text = std::unique_ptr<gchar, Freeing<&g_free>>;
using Texts = std::unique_ptr<gchar*, Freeing<&g_strfreev>>;

// One call, as the `gsettings` command that does the same.
struct Request {
    // The order must match the verbs table in text(), which is indexed by the enum's value.
    enum class Kind { listSchemas, listKeys, values, defaultValues, get, set, reset };
    Kind kind;
    QString schema;
    QString key;
    QString value;

    QString text() const
    {
        // values prints as "list-recursively" and defaultValues as "list-defaults", the gsettings
        // verbs that do the same.
        static const char* const verbs[] = {"list-schemas", "list-keys", "list-recursively", "list-defaults", "get",
                                            "set",          "reset"};
        QStringList words{QString::fromLatin1(verbs[int(kind)])};
        // Empty fields are left out: a get of schema "org.gnome.desktop.interface" and key
        // "enable-animations" reads "get org.gnome.desktop.interface enable-animations".
        for (const QString* word : {&schema, &key, &value}) {
            if (!word->isEmpty())
                words << *word;
        }
        return words.join(QLatin1Char(' '));
    }
};

// ok starts false; names answers the list calls, values the map calls and value a get.
struct Reply {
    bool ok = false;
    QString error;
    QStringList names;
    std::map<QString, QString> values;
    QString value;
};

Reply failed(const QString& error)
{
    Reply reply;
    reply.error = error;
    return reply;
}

Reply succeeded()
{
    Reply reply;
    reply.ok = true;
    return reply;
}

QString printed(GVariant* value)
{
    // With type annotations on, values whose type the text alone would not show are marked, as an
    // empty string array prints "@as []".
    const Text text(g_variant_print(value, TRUE));
    return QString::fromUtf8(text.get());
}

QStringList names(const gchar* const* list)
{
    QStringList names;
    // A null list gives no names.
    for (const gchar* const* name = list; name && *name; ++name)
        names << QString::fromUtf8(*name);
    return names;
}

QString quoted(const QString& name)
{
    return QStringLiteral("“%1”").arg(name);
}

// As GIO builds its default source, from the environment's folders: a folder
// without compiled schemas is passed over. A compiled file in a folder that
// GSETTINGS_SCHEMA_DIR names that cannot be read fails, and so do no schemas
// at all: what is installed is unknown then.
SchemaSource schemaSource(const GSettingsPlaces& places, QString& error)
{
    // The chain starts empty; each new source takes the current chain as its parent, so the last
    // folder added is searched first.
    SchemaSource chain;
    // On failure the chain stays as it was.
    const auto prepend = [&chain](const QByteArray& folder, gboolean trusted, GError** failure) {
        // The new source holds its parent.
        GSettingsSchemaSource* next =
            g_settings_schema_source_new_from_directory(folder.constData(), chain.get(), trusted, failure);
        if (next)
            chain.reset(next);
        return next != nullptr;
    };
    // Failures are ignored here, so a data folder without compiled schemas is simply passed over.
    for (const QByteArray& folder : places.schemaFolders)
        prepend(folder, TRUE, nullptr);
    for (const QByteArray& folder : places.namedSchemaFolders) {
        // Checked first so that a named folder holding no compiled file is skipped rather than
        // failing.
        const Text compiled(g_build_filename(folder.constData(), "gschemas.compiled", nullptr));
        if (!g_file_test(compiled.get(), G_FILE_TEST_EXISTS))
            continue;
        GError* failure = nullptr;
        // Opened untrusted, so a damaged compiled file shows up as an error here.
        if (!prepend(folder, FALSE, &failure)) {
            const Error owned(failure);
            error = QStringLiteral("The GSettings schemas in %1 cannot be read: %2")
                        .arg(QFile::decodeName(folder), QString::fromUtf8(owned->message));
            return {};
        }
    }
    // No folder gave a source.
    if (!chain)
        error = QStringLiteral("No schemas installed");
    return chain;
}

// What the worker thread keeps from call to call.
struct WorkerState {
    // The "memory" backend's store.
    GSettingsBackend* memory = nullptr;
};

// The settings' storage for one call.
struct Storage {
    Backend backend;
    // This process's default backend: its writes are synced.
    bool isDefault = false;
};

// Picks the storage from the GSETTINGS_BACKEND the environment names; only "keyfile", "memory" or
// this process's own backend can be served.
Storage storageFor(const GSettingsPlaces& places, WorkerState& state, QString& error)
{
    // A backend of the call's own reads the key file as it is now.
    if (places.backend == "keyfile")
        return {Backend(g_keyfile_settings_backend_new(places.keyFile.constData(), "/", nullptr)), false};
    if (places.backend == "memory") {
        // The memory store is made once per worker thread and kept in its state, so a value set in
        // one call is seen by the next; the extra reference is what the call's Backend releases.
        if (!state.memory)
            state.memory = g_memory_settings_backend_new();
        return {Backend(G_SETTINGS_BACKEND(g_object_ref(state.memory))), false};
    }
    // The process's default backend is handed over as a reference that the Backend releases at the
    // end of the call; only its writes need g_settings_sync().
    if (places.backendIsThisProcess)
        return {Backend(g_settings_backend_get_default()), true};
    error = QStringLiteral("GSETTINGS_BACKEND=%1 is not the GSettings backend of this process (%2)")
                .arg(QString::fromLocal8Bit(places.backend), QString::fromLocal8Bit(places.processBackend));
    return {};
}

// The key file's own text for the key, read from the file; none where it holds none.
std::optional<QByteArray> keyFileText(const QByteArray& file, const char* schemaPath, const QByteArray& key,
                                      QString& error)
{
    const KeyFile keyFile(g_key_file_new());
    GError* failure = nullptr;
    // A missing file is no error: it holds no value, like a missing key.
    if (!g_key_file_load_from_file(keyFile.get(), file.constData(), G_KEY_FILE_NONE, &failure)) {
        const Error owned(failure);
        if (!g_error_matches(owned.get(), G_FILE_ERROR, G_FILE_ERROR_NOENT))
            error = QString::fromUtf8(owned->message);
        return std::nullopt;
    }
    // The key file backend's groups: the path below "/" without its last slash.
    const QByteArray path(schemaPath);
    // A path such as "/a/" is the shortest that leaves a group; "/" would leave none.
    if (path.size() < 3) {
        error = QStringLiteral("The key file holds no keys at %1").arg(QString::fromUtf8(path));
        return std::nullopt;
    }
    // "/org/gnome/desktop/interface/" becomes the group "org/gnome/desktop/interface".
    const QByteArray group = path.mid(1).chopped(1);
    // A missing group or key gives null, read as no value.
    const Text text(g_key_file_get_value(keyFile.get(), group.constData(), key.constData(), nullptr));
    if (!text)
        return std::nullopt;
    return QByteArray(text.get());
}

// Whether the storage, read afresh, holds `value` as the user's value of the
// key (none: holds no value of the user's).
bool stored(const GSettingsPlaces& places, GSettingsSchema* schema, GSettings* settings, const QByteArray& key,
            GVariant* value, QString& error)
{
    if (places.backend == "keyfile") {
        // The backend that wrote keeps its own copy: the file itself tells.
        const std::optional<QByteArray> text =
            keyFileText(places.keyFile, g_settings_schema_get_path(schema), key, error);
        // A key file that exists but cannot be read answers false with its error.
        if (!error.isEmpty())
            return false;
        // Both absent means stored; one absent and the other present means not.
        if (!text || !value)
            return !text && !value;
        const SchemaKey schemaKey(g_settings_schema_get_key(schema, key.constData()));
        // The file's text is parsed with the key's type; text that does not parse counts as not
        // stored.
        const Variant held(g_variant_parse(g_settings_schema_key_get_value_type(schemaKey.get()), text->constData(),
                                           nullptr, nullptr, nullptr));
        return held && g_variant_equal(held.get(), value);
    }
    // Other backends are asked for the user value through the call's settings object; null means
    // none is set.
    const Variant held(g_settings_get_user_value(settings, key.constData()));
    if (!held || !value)
        return !held && !value;
    return g_variant_equal(held.get(), value);
}

// Works in order: schema source, then schema and its keys, then the key and path checks, and only
// then the storage, so listing and defaults never need a backend.
Reply perform(const GSettingsPlaces& places, WorkerState& state, const Request& request)
{
    QString error;
    const SchemaSource source = schemaSource(places, error);
    if (!source)
        return failed(error);
    if (request.kind == Request::Kind::listSchemas) {
        gchar** nonRelocatable = nullptr;
        // Only non-relocatable schemas are listed; relocatable ones are not asked for.
        g_settings_schema_source_list_schemas(source.get(), TRUE, &nonRelocatable, nullptr);
        const Texts owned(nonRelocatable);
        Reply reply = succeeded();
        reply.names = names(owned.get());
        return reply;
    }

    const QByteArray schemaID = request.schema.toUtf8();
    // Recursive lookup also searches the parent sources, so a schema in any folder of the chain is
    // found.
    const Schema schema(g_settings_schema_source_lookup(source.get(), schemaID.constData(), TRUE));
    if (!schema)
        return failed(QStringLiteral("No such schema %1").arg(quoted(request.schema)));
    const Texts keys(g_settings_schema_list_keys(schema.get()));
    if (request.kind == Request::Kind::listKeys) {
        Reply reply = succeeded();
        reply.names = names(keys.get());
        return reply;
    }
    // Read from the schema alone, so no backend is opened.
    if (request.kind == Request::Kind::defaultValues) {
        // The schema's default with the distribution's overrides, whatever is stored.
        Reply reply = succeeded();
        for (gchar** key = keys.get(); *key; ++key) {
            const SchemaKey schemaKey(g_settings_schema_get_key(schema.get(), *key));
            const Variant value(g_settings_schema_key_get_default_value(schemaKey.get()));
            reply.values[QString::fromUtf8(*key)] = printed(value.get());
        }
        return reply;
    }
    const QByteArray key = request.key.toUtf8();
    // values lists every key and carries no key of its own, so only the other kinds check it.
    if (request.kind != Request::Kind::values && !g_settings_schema_has_key(schema.get(), key.constData()))
        return failed(QStringLiteral("No such key %1").arg(quoted(request.key)));
    // A relocatable schema has no path, and every call from here on needs one to open settings.
    if (!g_settings_schema_get_path(schema.get()))
        return failed(QStringLiteral("Schema %1 is relocatable (path must be specified)").arg(quoted(request.schema)));

    const Storage storage = storageFor(places, state, error);
    if (!storage.backend)
        return failed(error);
    // With no path given, the schema's own path is used, which was checked above.
    const Settings settings(g_settings_new_full(schema.get(), storage.backend.get(), nullptr));
    switch (request.kind) {
    case Request::Kind::values: {
        Reply reply = succeeded();
        for (gchar** name = keys.get(); *name; ++name) {
            const Variant value(g_settings_get_value(settings.get(), *name));
            reply.values[QString::fromUtf8(*name)] = printed(value.get());
        }
        return reply;
    }
    case Request::Kind::get: {
        const Variant value(g_settings_get_value(settings.get(), key.constData()));
        Reply reply = succeeded();
        reply.value = printed(value.get());
        return reply;
    }
    case Request::Kind::set: {
        const SchemaKey schemaKey(g_settings_schema_get_key(schema.get(), key.constData()));
        const GVariantType* type = g_settings_schema_key_get_value_type(schemaKey.get());
        const QByteArray text = request.value.toUtf8();
        GError* failure = nullptr;
        // The text is parsed as the key's own type, so "1" for a boolean key fails.
        GVariant* parsed = g_variant_parse(type, text.constData(), nullptr, nullptr, &failure);
        // As `gsettings` takes a string without its quotes.
        if (!parsed && g_variant_type_equal(type, G_VARIANT_TYPE_STRING)) {
            g_clear_error(&failure);
            parsed = g_variant_new_string(text.constData());
        }
        if (!parsed) {
            const Error owned(failure);
            // The printed context marks where the text failed to parse.
            const Text context(g_variant_parse_error_print_context(owned.get(), text.constData()));
            return failed(QString::fromUtf8(context.get()).trimmed());
        }
        const Variant value(g_variant_ref_sink(parsed));
        // The schema's range or choices for the key are checked before anything is written.
        if (!g_settings_schema_key_range_check(schemaKey.get(), value.get()))
            return failed(QStringLiteral("The provided value is outside of the valid range"));
        // g_settings_set_value() returns false when the key is not writable.
        if (!g_settings_set_value(settings.get(), key.constData(), value.get()))
            return failed(QStringLiteral("The key is not writable"));
        // The default backend may hold writes back; syncing lets the check below see what was
        // stored.
        if (storage.isDefault)
            g_settings_sync();
        // The write is confirmed by reading the storage again rather than trusting the call's own
        // answer.
        if (!stored(places, schema.get(), settings.get(), key, value.get(), error)) {
            return failed(QStringLiteral("The value was not stored%1")
                              .arg(error.isEmpty() ? QString() : QStringLiteral(": ") + error));
        }
        return succeeded();
    }
    case Request::Kind::reset:
        // g_settings_reset() reports nothing, so writability is checked first.
        if (!g_settings_is_writable(settings.get(), key.constData()))
            return failed(QStringLiteral("The key is not writable"));
        g_settings_reset(settings.get(), key.constData());
        if (storage.isDefault)
            g_settings_sync();
        // A null value checks that no user value remains.
        if (!stored(places, schema.get(), settings.get(), key, nullptr, error)) {
            return failed(QStringLiteral("The value was not reset%1")
                              .arg(error.isEmpty() ? QString() : QStringLiteral(": ") + error));
        }
        return succeeded();
    // listSchemas, listKeys and defaultValues have returned earlier, so no other kind reaches
    // here.
    default:
        return failed(QStringLiteral("Unknown request"));
    }
}

// "a:b" as its non-empty parts.
QStringList searchPath(const QString& text)
{
    // "a::b" gives "a" and "b"; an empty text gives no parts.
    return text.split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

QByteArray path(const QString& folder, const QString& below)
{
    return QFile::encodeName(QDir(folder).filePath(below));
}

std::shared_ptr<GSettingsPlaces> placesOf(const QProcessEnvironment& environment)
{
    // As GLib reads the XDG folders (g_get_user_config_dir() and the others).
    const auto value = [&environment](const char* name) { return environment.value(QString::fromLatin1(name)); };
    QString home = value("HOME");
    // An unset or empty HOME falls back to GLib's idea of the home folder.
    if (home.isEmpty())
        home = QFile::decodeName(g_get_home_dir());
    const QString configHome =
        value("XDG_CONFIG_HOME").isEmpty() ? home + QStringLiteral("/.config") : value("XDG_CONFIG_HOME");
    const QString dataHome =
        value("XDG_DATA_HOME").isEmpty() ? home + QStringLiteral("/.local/share") : value("XDG_DATA_HOME");
    QStringList dataFolders = searchPath(value("XDG_DATA_DIRS"));
    // The XDG defaults when XDG_DATA_DIRS is unset or empty.
    if (value("XDG_DATA_DIRS").isEmpty())
        dataFolders = {QStringLiteral("/usr/local/share/"), QStringLiteral("/usr/share/")};

    auto places = std::make_shared<GSettingsPlaces>();
    places->backend = value("GSETTINGS_BACKEND").toLocal8Bit();
    // This process's own variable, unlike every other value here, which comes from the given
    // environment.
    places->processBackend = qgetenv("GSETTINGS_BACKEND");
    places->backendIsThisProcess = places->backend == places->processBackend;
    places->keyFile = path(configHome, QStringLiteral("glib-2.0/settings/keyfile"));
    // XDG_DATA_DIRS lists the most important folder first; walking it backwards puts the lowest
    // precedence first, and XDG_DATA_HOME, added last, ends on top.
    for (auto folder = dataFolders.crbegin(); folder != dataFolders.crend(); ++folder)
        places->schemaFolders.push_back(path(*folder, QStringLiteral("glib-2.0/schemas")));
    places->schemaFolders.push_back(path(dataHome, QStringLiteral("glib-2.0/schemas")));
    const QStringList named = searchPath(value("GSETTINGS_SCHEMA_DIR"));
    // Reversed likewise, so the first named folder ends up searched first.
    for (auto folder = named.crbegin(); folder != named.crend(); ++folder)
        places->namedSchemaFolders.push_back(QFile::encodeName(*folder));
    return places;
}

} // namespace

// A thread of the tool's own with a GLib main context of its own, which
// carries out one call at a time: what GIO attaches to the calling thread's
// context (file monitors, change notifications) stays on it, never on the
// application's main loop, and is served there between calls.
class GSettingsWorker {
public:
    // Shared between the caller and the worker thread; every field after work is read and written
    // under mutex.
    struct Job {
        std::function<Reply(WorkerState&)> work;
        std::mutex mutex;
        std::condition_variable ended;
        bool finished = false;
        bool abandoned = false;
        Reply reply;
    };

    explicit GSettingsWorker(int timeoutMilliseconds) : timeoutMilliseconds_(timeoutMilliseconds) { }

    // No thread started means nothing to stop; otherwise quit is posted to the worker's own
    // context.
    ~GSettingsWorker()
    {
        if (!thread_.joinable())
            return;
        g_main_context_invoke(shared_->context, &GSettingsWorker::quit, shared_->loop);
        // A call that has not ended would hold the join: the thread ends
        // by itself once it has.
        if (late_ && !hasEnded(*late_))
            thread_.detach();
        else
            thread_.join();
    }

    // Runs one call at a time on the worker thread and waits for its reply, up to the timeout.
    Reply carryOut(const Request& request, std::function<Reply(WorkerState&)> work)
    {
        // A call that timed out and is still running blocks every later call until it ends.
        if (late_ && !hasEnded(*late_)) {
            return failed(QStringLiteral("GSettings has not ended an earlier call (%1); %2 was not carried out")
                              .arg(lateText_, request.text()));
        }
        late_.reset();
        // The thread is started lazily, at the first call.
        start();
        auto job = std::make_shared<Job>();
        job->work = std::move(work);
        // The context belongs to the worker thread, so the job is queued there. Posted holds
        // shared pointers, so the job and the thread's state outlive this call if it gives up;
        // dropPosted frees it.
        g_main_context_invoke_full(shared_->context, G_PRIORITY_DEFAULT, &GSettingsWorker::runJob,
                                   new Posted{job, shared_}, &GSettingsWorker::dropPosted);
        std::unique_lock lock(job->mutex);
        const auto ended = [&job] { return job->finished; };
        // A negative timeout waits as long as the call takes.
        if (timeoutMilliseconds_ < 0)
            job->ended.wait(lock, ended);
        else if (!job->ended.wait_for(lock, std::chrono::milliseconds(timeoutMilliseconds_), ended)) {
            // Marked under the lock: if the worker has not begun the job, runJob skips its work.
            job->abandoned = true;
            late_ = job;
            lateText_ = request.text();
            return failed(
                QStringLiteral("GSettings %1 did not end within %2 ms").arg(request.text()).arg(timeoutMilliseconds_));
        }
        return std::move(job->reply);
    }

private:
    // What the thread owns; it outlives the tool when a call has not ended.
    struct Shared {
        // Each worker has a context and a loop of its own, released when the last holder lets go.
        GMainContext* context = g_main_context_new();
        GMainLoop* loop = g_main_loop_new(context, FALSE);
        // Kept with the thread, so the memory backend lasts from call to call.
        WorkerState state;

        ~Shared()
        {
            g_main_loop_unref(loop);
            g_main_context_unref(context);
        }
    };
    struct Posted {
        std::shared_ptr<Job> job;
        std::shared_ptr<Shared> shared;
    };

    // Read under the job's lock, as the worker thread sets finished.
    static bool hasEnded(Job& job)
    {
        const std::lock_guard lock(job.mutex);
        return job.finished;
    }

    void start()
    {
        // A joinable thread means it is already running.
        if (thread_.joinable())
            return;
        shared_ = std::make_shared<Shared>();
        // The thread holds its own reference to Shared, so a detached thread still has its
        // context, loop and state.
        thread_ = std::thread([shared = shared_] {
            // Made the thread default, so what GIO attaches during a call lands on this context.
            g_main_context_push_thread_default(shared->context);
            g_main_loop_run(shared->loop);
            // The memory backend is released on the thread that made it.
            if (shared->state.memory)
                g_object_unref(std::exchange(shared->state.memory, nullptr));
            // What the calls left for the context (notifications under way) is released here.
            while (g_main_context_iteration(shared->context, FALSE)) { }
            g_main_context_pop_thread_default(shared->context);
        });
    }

    static gboolean runJob(gpointer data)
    {
        const Posted& posted = *static_cast<Posted*>(data);
        Job& job = *posted.job;
        bool abandoned = false;
        {
            const std::lock_guard lock(job.mutex);
            abandoned = job.abandoned;
        }
        // An abandoned job is answered without doing its work.
        Reply reply = abandoned ? failed(QStringLiteral("Not carried out")) : job.work(posted.shared->state);
        {
            const std::lock_guard lock(job.mutex);
            job.reply = std::move(reply);
            // finished is set under the lock so a waiting caller sees the reply it guards.
            job.finished = true;
        }
        job.ended.notify_all();
        // Removing the source makes each job run once.
        return G_SOURCE_REMOVE;
    }

    // Called by GLib once the source is done with its data.
    static void dropPosted(gpointer data) { delete static_cast<Posted*>(data); }

    // Posted by the destructor; the loop then stops and the thread releases what is left.
    static gboolean quit(gpointer loop)
    {
        g_main_loop_quit(static_cast<GMainLoop*>(loop));
        return G_SOURCE_REMOVE;
    }

    int timeoutMilliseconds_;
    std::shared_ptr<Shared> shared_;
    std::thread thread_;
    // The job that timed out, kept until it ends; lateText_ names it in later failures.
    std::shared_ptr<Job> late_;
    QString lateText_;
};

namespace {

// The closure copies the places' shared pointer and the request, so it stays valid on the worker
// if the caller gives up.
Reply carryOut(GSettingsWorker& worker, const std::shared_ptr<const GSettingsPlaces>& places, const Request& request)
{
    return worker.carryOut(request, [places, request](WorkerState& state) { return perform(*places, state, request); });
}

// Output is kept only on success; the error is passed on as it is.
GSettingsTool::Result resultOf(const Reply& reply, QString output = QString())
{
    return {reply.ok, reply.ok ? std::move(output) : QString(), reply.error};
}

// Each name ends with a newline, as gsettings prints; no names give an empty text.
QString lines(const QStringList& names)
{
    QString text;
    for (const QString& name : names)
        text += name + QLatin1Char('\n');
    return text;
}

} // namespace

// The environment is read once, here; later changes to it are not seen.
GSettingsTool::GSettingsTool(QProcessEnvironment environment, int timeoutMilliseconds)
    : places_(placesOf(environment))
    , worker_(std::make_unique<GSettingsWorker>(timeoutMilliseconds))
{
}

// Destroying worker_ stops its thread, or detaches it while a timed-out call is still running.
GSettingsTool::~GSettingsTool() = default;

// A failure gives nullopt; its error text is not passed on.
std::optional<QStringList> GSettingsTool::listSchemas()
{
    const Reply reply = carryOut(*worker_, places_, {Request::Kind::listSchemas, {}, {}, {}});
    if (!reply.ok)
        return std::nullopt;
    return reply.names;
}

std::optional<QStringList> GSettingsTool::listKeys(const QString& schema)
{
    const Reply reply = carryOut(*worker_, places_, {Request::Kind::listKeys, schema, {}, {}});
    if (!reply.ok)
        return std::nullopt;
    return reply.names;
}

std::optional<std::map<QString, QString>> GSettingsTool::values(const QString& schema)
{
    const Reply reply = carryOut(*worker_, places_, {Request::Kind::values, schema, {}, {}});
    if (!reply.ok)
        return std::nullopt;
    return reply.values;
}

std::optional<std::map<QString, QString>> GSettingsTool::defaultValues(const QString& schema)
{
    const Reply reply = carryOut(*worker_, places_, {Request::Kind::defaultValues, schema, {}, {}});
    if (!reply.ok)
        return std::nullopt;
    return reply.values;
}

// The value comes as GVariant text with type annotations where needed.
GSettingsTool::Result GSettingsTool::get(const GSettingsKey& key)
{
    const Reply reply = carryOut(*worker_, places_, {Request::Kind::get, key.schema, key.key, {}});
    return resultOf(reply, reply.value);
}

GSettingsTool::Result GSettingsTool::set(const GSettingsKey& key, const QString& value)
{
    return resultOf(carryOut(*worker_, places_, {Request::Kind::set, key.schema, key.key, value}));
}

GSettingsTool::Result GSettingsTool::reset(const GSettingsKey& key)
{
    return resultOf(carryOut(*worker_, places_, {Request::Kind::reset, key.schema, key.key, {}}));
}

// Takes a gsettings command line; the verb must come with exactly its number of words, so "get"
// with no key fails as an unknown command.
GSettingsTool::Result GSettingsTool::run(const QStringList& arguments)
{
    const QString verb = arguments.value(0);
    const qsizetype count = arguments.size();
    // Missing words read as empty strings, which Request::text() leaves out.
    Request request{Request::Kind::listSchemas, arguments.value(1), arguments.value(2), arguments.value(3)};
    if (verb == QLatin1String("list-schemas") && count == 1)
        request.kind = Request::Kind::listSchemas;
    else if (verb == QLatin1String("list-keys") && count == 2)
        request.kind = Request::Kind::listKeys;
    else if (verb == QLatin1String("list-recursively") && count == 2)
        request.kind = Request::Kind::values;
    else if (verb == QLatin1String("get") && count == 3)
        request.kind = Request::Kind::get;
    else if (verb == QLatin1String("set") && count == 4)
        request.kind = Request::Kind::set;
    else if (verb == QLatin1String("reset") && count == 3)
        request.kind = Request::Kind::reset;
    else
        return {false, QString(),
                QStringLiteral("Unknown command: gsettings %1").arg(arguments.join(QLatin1Char(' ')))};
    const Reply reply = carryOut(*worker_, places_, request);
    switch (request.kind) {
    case Request::Kind::listSchemas:
    case Request::Kind::listKeys:
        return resultOf(reply, lines(reply.names));
    case Request::Kind::values: {
        QStringList printed;
        for (const auto& [key, value] : reply.values)
            printed << QStringLiteral("%1 %2 %3").arg(request.schema, key, value);
        return resultOf(reply, lines(printed));
    }
    case Request::Kind::get:
        // A newline is added, as gsettings prints.
        return resultOf(reply, reply.value + QLatin1Char('\n'));
    default:
        // set and reset print nothing on success.
        return resultOf(reply);
    }
}

} // namespace vesk::platform
