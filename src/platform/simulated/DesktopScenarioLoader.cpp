// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/simulated/DesktopScenarioLoader.h"

#include "core/FileIO.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <set>

namespace vesk::platform {

namespace {

// Reads the fields of one JSON object, remembering the first problem with the
// path of the field it concerns. Every read returns false once a problem is
// known, so callers can chain reads and check once.
class FieldReader {
public:
    // Nested readers share one error string through `error`, so the first problem found anywhere
    // in the document is the one reported.
    FieldReader(const QJsonObject& object, QString path, QString* error)
        : object_(object)
        , path_(std::move(path))
        , error_(error)
    {
    }

    // An empty error string means no problem so far; every reader that shares the string sees the
    // same state.
    bool failed() const { return !error_->isEmpty(); }

    bool fail(const QString& field, const QString& message)
    {
        // A later problem never replaces the first one.
        if (!failed())
            *error_ = fieldPath(field) + QStringLiteral(": ") + message;
        return false;
    }

    // Builds the dotted path shown in messages: with path "displays[0]" and field "bounds" it
    // gives "displays[0].bounds"; an empty field names the object itself, and the top-level object
    // is called "scenario".
    QString fieldPath(const QString& field) const
    {
        if (field.isEmpty())
            return path_.isEmpty() ? QStringLiteral("scenario") : path_;
        return path_.isEmpty() ? field : path_ + QLatin1Char('.') + field;
    }

    // Unknown fields are errors, so that a misspelt field does not go unnoticed.
    bool onlyFields(std::initializer_list<const char*> known)
    {
        // Reports the first unknown key it meets and stops there.
        const std::set<QString> allowed(known.begin(), known.end());
        for (auto it = object_.begin(); it != object_.end(); ++it) {
            if (!allowed.count(it.key()))
                return fail(it.key(), QStringLiteral("unknown field"));
        }
        return !failed();
    }

    // A field set to JSON null counts as absent, so null leaves the default in place.
    bool has(const QString& field) const { return object_.contains(field) && !object_.value(field).isNull(); }
    QJsonValue raw(const QString& field) const { return object_.value(field); }

    // An absent optional field leaves `out` untouched; the return is still false when an earlier
    // read failed, which lets callers chain reads.
    bool string(const QString& field, QString* out, bool required = false)
    {
        if (!has(field))
            return required ? fail(field, QStringLiteral("missing")) : !failed();
        const QJsonValue value = object_.value(field);
        if (!value.isString())
            return fail(field, QStringLiteral("expected a string"));
        *out = value.toString();
        return !failed();
    }

    bool optionalString(const QString& field, std::optional<QString>* out)
    {
        // This separates a missing field, which keeps the default, from an explicit null, which
        // clears it.
        if (!has(field)) {
            if (object_.contains(field))
                out->reset(); // null: explicitly missing
            return !failed();
        }
        QString text;
        if (!string(field, &text))
            return false;
        *out = text;
        return true;
    }

    bool boolean(const QString& field, bool* out)
    {
        if (!has(field))
            return !failed();
        const QJsonValue value = object_.value(field);
        if (!value.isBool())
            return fail(field, QStringLiteral("expected true or false"));
        *out = value.toBool();
        return !failed();
    }

    // Accepts finite numbers within [minimum, maximum]; NaN and infinities fail. For example,
    // "scale": 10 with maximum 8 gives "scale: 10 is out of range".
    bool number(const QString& field, double* out, double minimum, double maximum = INFINITY)
    {
        if (!has(field))
            return !failed();
        const QJsonValue value = object_.value(field);
        if (!value.isDouble())
            return fail(field, QStringLiteral("expected a number"));
        const double number = value.toDouble();
        if (!std::isfinite(number) || number < minimum || number > maximum)
            return fail(field, QStringLiteral("%1 is out of range").arg(number));
        *out = number;
        return !failed();
    }

    // JSON has only doubles, so a whole number is a double with no fraction: 2.5 fails as not
    // whole. The range check comes before the cast, so the cast never sees a value outside the int
    // range.
    bool integer(const QString& field, int* out, int minimum, int maximum = std::numeric_limits<int>::max())
    {
        if (!has(field))
            return !failed();
        const QJsonValue value = object_.value(field);
        const double number = value.toDouble();
        if (!value.isDouble() || std::floor(number) != number)
            return fail(field, QStringLiteral("expected a whole number"));
        if (number < minimum || number > maximum)
            return fail(field, QStringLiteral("%1 is out of range").arg(number));
        *out = int(number);
        return !failed();
    }

    // Expects exactly four finite numbers [x, y, width, height], each within ±maximumCoordinate.
    // Width and height may never be negative; with `positiveSize` they must also be above zero, so
    // [0, 0, 0, 100] fails with "must be positive".
    bool rect(const QString& field, std::optional<QRectF>* out, bool required, bool positiveSize)
    {
        if (!has(field))
            return required ? fail(field, QStringLiteral("missing")) : !failed();
        const QJsonValue value = object_.value(field);
        const QJsonArray array = value.toArray();
        bool numbers = value.isArray() && array.size() == 4;
        for (const QJsonValue& item : array)
            numbers = numbers && item.isDouble() && std::isfinite(item.toDouble());
        if (!numbers)
            return fail(field, QStringLiteral("expected an array of four numbers [x, y, width, height]"));
        for (const QJsonValue& item : array) {
            if (std::abs(item.toDouble()) > DesktopScenarioLoader::maximumCoordinate)
                return fail(field, QStringLiteral("%1 is out of range; coordinates and sizes lie within ±%2 points")
                                       .arg(item.toDouble())
                                       .arg(DesktopScenarioLoader::maximumCoordinate));
        }
        const QRectF rect(array[0].toDouble(), array[1].toDouble(), array[2].toDouble(), array[3].toDouble());
        if (rect.width() < 0 || rect.height() < 0 || (positiveSize && (rect.width() <= 0 || rect.height() <= 0)))
            return fail(field,
                        QStringLiteral("width and height must be %1").arg(positiveSize ? "positive" : "non-negative"));
        *out = rect;
        return !failed();
    }

    // The value must be a string that equals one of the names exactly. On a mismatch the message
    // lists every name, for example "expected one of regular, accessory, prohibited".
    template <typename Enum>
    bool choice(const QString& field, Enum* out, std::initializer_list<std::pair<const char*, Enum>> choices)
    {
        if (!has(field))
            return !failed();
        const QJsonValue value = object_.value(field);
        QStringList names;
        for (const auto& [name, option] : choices) {
            names.append(QString::fromLatin1(name));
            if (value.isString() && value.toString() == QLatin1String(name)) {
                *out = option;
                return !failed();
            }
        }
        return fail(field, QStringLiteral("expected one of ") + names.join(QStringLiteral(", ")));
    }

    // Calls `each` with a reader for every object of an array field.
    template <typename Each>
    bool objects(const QString& field, Each each, bool required = false)
    {
        // The loop stops at the first failure. A non-object item writes its own message with the
        // item path, such as "windows[2]: expected an object". This cannot replace an earlier
        // error, because the loop runs only while nothing has failed.
        if (!has(field))
            return required ? fail(field, QStringLiteral("missing")) : !failed();
        const QJsonValue value = object_.value(field);
        if (!value.isArray())
            return fail(field, QStringLiteral("expected an array"));
        const QJsonArray array = value.toArray();
        for (int i = 0; i < array.size() && !failed(); ++i) {
            const QString itemPath = fieldPath(field) + QStringLiteral("[%1]").arg(i);
            if (!array[i].isObject()) {
                *error_ = itemPath + QStringLiteral(": expected an object");
                return false;
            }
            FieldReader item(array[i].toObject(), itemPath, error_);
            each(item, i);
        }
        return !failed();
    }

    // The inner reader's path is this field's path, so errors inside read as
    // "permissions.accessibility".
    bool object(const QString& field, const std::function<void(FieldReader&)>& read)
    {
        if (!has(field))
            return !failed();
        const QJsonValue value = object_.value(field);
        if (!value.isObject())
            return fail(field, QStringLiteral("expected an object"));
        FieldReader inner(value.toObject(), fieldPath(field), error_);
        read(inner);
        return !failed();
    }

    // Gives raw access for objects whose keys are not known in advance, such as defaults domains.
    const QJsonObject& json() const { return object_; }

private:
    QJsonObject object_;
    QString path_;
    QString* error_;
};

// Maps the names allowed in the JSON to enum values; the order here is the order shown in error
// messages.
const std::initializer_list<std::pair<const char*, ActivationPolicy>> kPolicies = {
    {"regular", ActivationPolicy::regular},
    {"accessory", ActivationPolicy::accessory},
    {"prohibited", ActivationPolicy::prohibited}};
const std::initializer_list<std::pair<const char*, QuitBehaviour>> kQuitBehaviours = {
    {"quits", QuitBehaviour::quits}, {"quitsLater", QuitBehaviour::quitsLater}, {"refuses", QuitBehaviour::refuses}};
const std::initializer_list<std::pair<const char*, WindowAppearance>> kAppearances = {
    {"afterDelay", WindowAppearance::afterDelay},
    {"never", WindowAppearance::never},
    {"onOtherSpace", WindowAppearance::onOtherSpace}};

// Builds a DesktopScenario from the root object. It keeps state across sections: the Space count
// of each display, the pids used so far, and a window count covering bundle launch windows and
// application windows together.
class ScenarioParser {
public:
    explicit ScenarioParser(QString* error) : error_(error) { }

    // The order of sections matters. The vesk entry comes first so its pid is known when
    // application pids are checked. Displays come before any window, because window display and
    // Space indices are checked against them. Bundles come before applications, which may name a
    // bundle path. Applications come before frontmost, which must name one of them.
    std::optional<DesktopScenario> parse(const QJsonObject& root)
    {
        DesktopScenario scenario;
        FieldReader top(root, QString(), error_);
        top.onlyFields({"vesk", "permissions", "systemApplications", "displays", "bundles", "applications", "frontmost",
                        "defaults", "hardwareModel", "darkAppearance", "diagnosticPayloads"});
        top.object("vesk", [&](FieldReader& r) { readVesk(r, &scenario.vesk); });
        top.object("permissions", [&](FieldReader& r) {
            r.onlyFields({"accessibility", "inputMonitoring", "grantOnRequest"});
            r.boolean("accessibility", &scenario.accessibilityTrusted);
            r.boolean("inputMonitoring", &scenario.inputMonitoringGranted);
            r.boolean("grantOnRequest", &scenario.grantsPermissionsOnRequest);
        });
        top.boolean("systemApplications", &scenario.systemApplications);
        top.objects(
            "displays", [&](FieldReader& r, int) { scenario.displays.push_back(readDisplay(r)); }, true);
        // The displays field is required; an empty array is also rejected.
        if (!top.failed() && scenario.displays.empty())
            top.fail("displays", QStringLiteral("at least one display is needed"));
        if (!top.failed() && scenario.displays.size() > size_t(DesktopScenarioLoader::maximumDisplays))
            top.fail("displays", QStringLiteral("%1 displays; a desktop has at most %2")
                                     .arg(scenario.displays.size())
                                     .arg(DesktopScenarioLoader::maximumDisplays));
        top.objects("bundles", [&](FieldReader& r, int) { scenario.bundles.push_back(readBundle(r, scenario)); });
        top.objects("applications",
                    [&](FieldReader& r, int) { scenario.applications.push_back(readApplication(r, scenario)); });
        top.optionalString("frontmost", &scenario.frontmost);
        // The Finder is accepted as frontmost even when no listed application carries its
        // identifier.
        if (!top.failed() && scenario.frontmost) {
            const bool known =
                std::any_of(scenario.applications.begin(), scenario.applications.end(),
                            [&](const ApplicationSpec& a) { return a.bundleIdentifier == scenario.frontmost; });
            if (!known && *scenario.frontmost != QLatin1String("com.apple.finder"))
                top.fail("frontmost",
                         QStringLiteral("no application has the bundle identifier ") + *scenario.frontmost);
        }
        top.object("defaults", [&](FieldReader& r) { readDefaults(r, &scenario.defaults); });
        top.optionalString("hardwareModel", &scenario.hardwareModel);
        top.boolean("darkAppearance", &scenario.darkAppearance);
        // Each payload object is stored as compact JSON bytes, one entry per array item.
        if (top.has("diagnosticPayloads")) {
            const QJsonValue payloads = top.raw("diagnosticPayloads");
            if (!payloads.isArray()) {
                top.fail("diagnosticPayloads", QStringLiteral("expected an array of objects"));
            } else {
                const QJsonArray array = payloads.toArray();
                for (int i = 0; i < array.size() && !top.failed(); ++i) {
                    if (!array[i].isObject())
                        top.fail(QStringLiteral("diagnosticPayloads[%1]").arg(i), QStringLiteral("expected an object"));
                    else
                        scenario.diagnosticPayloads.push_back(
                            QJsonDocument(array[i].toObject()).toJson(QJsonDocument::Compact));
                }
            }
        }
        // Any recorded problem discards the whole scenario; a partly read result is never
        // returned.
        if (top.failed())
            return std::nullopt;
        return scenario;
    }

private:
    void readVesk(FieldReader& r, OwnApplicationSpec* vesk)
    {
        r.onlyFields({"pid", "bundleIdentifier", "name", "version", "build"});
        // Starts from the default pid so an absent "pid" keeps it; the minimum of 1 rules out zero
        // and negative pids.
        int pid = vesk->pid;
        r.integer("pid", &pid, 1);
        vesk->pid = pid;
        r.optionalString("bundleIdentifier", &vesk->bundleIdentifier);
        r.string("name", &vesk->name);
        r.optionalString("version", &vesk->version);
        r.optionalString("build", &vesk->build);
    }

    DisplaySpec readDisplay(FieldReader& r)
    {
        DisplaySpec display;
        r.onlyFields({"id", "name", "bounds", "frame", "visibleFrame", "scale", "spaces", "reportsBounds"});
        // The id is assigned only when it is present and valid, so otherwise the spec's own
        // default stays. The minimum of 0 keeps the unsigned conversion exact.
        if (r.has("id")) {
            int id = 0;
            if (r.integer("id", &id, 0))
                display.displayID = quint32(id);
        }
        r.string("name", &display.name);
        std::optional<QRectF> bounds;
        // Bounds are required and must have a positive size; after a failure the empty rect is
        // only a placeholder, because the scenario is discarded anyway.
        r.rect("bounds", &bounds, true, true);
        display.bounds = bounds.value_or(QRectF());
        const double side = DesktopScenarioLoader::maximumDisplaySide;
        // Checked only when the earlier reads succeeded, so the message never concerns a
        // placeholder rect.
        if (!r.failed() && (display.bounds.width() > side || display.bounds.height() > side))
            r.fail("bounds", QStringLiteral("%1 × %2 points is too large; a display has at most %3 × %3")
                                 .arg(display.bounds.width())
                                 .arg(display.bounds.height())
                                 .arg(side));
        r.rect("frame", &display.frame, false, true);
        r.rect("visibleFrame", &display.visibleFrame, false, false);
        r.number("scale", &display.scale, 0.5, 8);
        r.integer("spaces", &display.spaceCount, 1, 16);
        r.boolean("reportsBounds", &display.reportsBounds);
        // Pushed for every display, in the same order as `scenario.displays`, so a window's
        // display index selects its Space count here.
        displaySpaces_.push_back(display.spaceCount);
        return display;
    }

    WindowSpec readWindow(FieldReader& r)
    {
        WindowSpec window;
        // The count rises before the check, so window number maximumWindows + 1 is the first to
        // fail, whichever bundle or application it belongs to.
        if (++windowCount_ > DesktopScenarioLoader::maximumWindows) {
            r.fail(QString(), QStringLiteral("too many windows; a desktop has at most %1")
                                  .arg(DesktopScenarioLoader::maximumWindows));
            return window;
        }
        r.onlyFields({"title", "bounds", "layer", "alpha", "display", "space", "minimized", "fullScreen",
                      "desktopElement", "onAllSpaces", "titleBarButtons", "accessibilityWritable"});
        r.string("title", &window.title);
        std::optional<QRectF> bounds;
        r.rect("bounds", &bounds, true, false);
        window.bounds = bounds.value_or(QRectF());
        // Any int is allowed as a layer, negative ones included.
        r.integer("layer", &window.layer, std::numeric_limits<int>::min());
        r.number("alpha", &window.alpha, 0, 1);
        if (r.has("display")) {
            int display = 0;
            // Must name a display already read: with two displays, only 0 and 1 are accepted.
            if (r.integer("display", &display, 0, int(displaySpaces_.size()) - 1))
                window.display = display;
        }
        if (r.has("space")) {
            // Without a display, the window goes where its bounds are: any display's Spaces may do.
            int spaces = 1;
            // For example, with displays of 3 and 5 Spaces, a window on display 0 allows Spaces 0
            // to 2, while one without a display allows 0 to 4.
            if (window.display)
                spaces = displaySpaces_[*window.display];
            else if (!displaySpaces_.empty())
                spaces = *std::max_element(displaySpaces_.begin(), displaySpaces_.end());
            int space = 0;
            if (r.integer("space", &space, 0, spaces - 1))
                window.space = space;
        }
        r.boolean("minimized", &window.minimized);
        r.boolean("fullScreen", &window.fullScreen);
        r.boolean("desktopElement", &window.desktopElement);
        r.boolean("onAllSpaces", &window.onAllSpaces);
        r.boolean("titleBarButtons", &window.hasTitleBarButtons);
        r.boolean("accessibilityWritable", &window.accessibilityWritable);
        return window;
    }

    BundleSpec readBundle(FieldReader& r, const DesktopScenario& scenario)
    {
        BundleSpec bundle;
        r.onlyFields({"path", "bundleIdentifier", "name", "displayName", "version", "shortVersion", "urlSchemes",
                      "info", "launch"});
        // The path is required and must be absolute, end in ".app", and contain no "/../" or "/./"
        // segment.
        r.string("path", &bundle.path, true);
        if (!r.failed()
            && (!bundle.path.startsWith(QLatin1Char('/')) || !bundle.path.endsWith(QLatin1String(".app"))
                || bundle.path.contains(QLatin1String("/../")) || bundle.path.contains(QLatin1String("/./"))))
            r.fail("path", QStringLiteral("expected an absolute path ending in .app, such as /Applications/Name.app"));
        // Compared only against bundles read earlier, so the second of two bundles with the same
        // path is the one reported.
        for (const BundleSpec& other : scenario.bundles) {
            if (!r.failed() && other.path == bundle.path)
                r.fail("path", QStringLiteral("another bundle has the same path"));
        }
        r.optionalString("bundleIdentifier", &bundle.bundleIdentifier);
        r.string("name", &bundle.name);
        // With no name given, the name comes from the path: "/Applications/Name.app" becomes
        // "Name".
        if (bundle.name.isEmpty())
            bundle.name = bundle.path.section(QLatin1Char('/'), -1).chopped(4);
        r.optionalString("displayName", &bundle.displayName);
        r.optionalString("version", &bundle.version);
        r.optionalString("shortVersion", &bundle.shortVersion);
        // Every item must be a string; one wrong item fails the whole field.
        if (r.has("urlSchemes")) {
            const QJsonValue value = r.raw("urlSchemes");
            bool strings = value.isArray();
            for (const QJsonValue& item : value.toArray()) {
                strings = strings && item.isString();
                bundle.urlSchemes.append(item.toString());
            }
            if (!strings)
                r.fail("urlSchemes", QStringLiteral("expected an array of strings"));
        }
        // Arbitrary info keys are kept as a variant map next to the named fields.
        if (r.has("info")) {
            if (!r.raw("info").isObject())
                r.fail("info", QStringLiteral("expected an object"));
            bundle.extraInfo = r.raw("info").toObject().toVariantMap();
        }
        // Launch delays must be zero or more; the upper bound is left open, so any finite delay is
        // accepted.
        r.object("launch", [&](FieldReader& l) {
            LaunchBehaviour& launch = bundle.launch;
            l.onlyFields({"launchDelay", "windowDelay", "appearance", "windows", "activationPolicy", "quit",
                          "quitDelay", "launchError"});
            l.number("launchDelay", &launch.launchDelay, 0);
            l.number("windowDelay", &launch.windowDelay, 0);
            l.choice("appearance", &launch.appearance, kAppearances);
            l.objects("windows", [&](FieldReader& w, int) { launch.windows.push_back(readWindow(w)); });
            l.choice("activationPolicy", &launch.activationPolicy, kPolicies);
            l.choice("quit", &launch.quitBehaviour, kQuitBehaviours);
            l.number("quitDelay", &launch.quitDelay, 0);
            l.optionalString("launchError", &launch.launchError);
        });
        return bundle;
    }

    ApplicationSpec readApplication(FieldReader& r, const DesktopScenario& scenario)
    {
        ApplicationSpec app;
        r.onlyFields({"bundleIdentifier", "name", "bundlePath", "pid", "activationPolicy", "hidden", "quit",
                      "quitDelay", "accessibilityResponsive", "windows"});
        r.optionalString("bundleIdentifier", &app.bundleIdentifier);
        r.string("name", &app.name);
        // An application needs at least one way to be identified.
        if (!r.failed() && !app.bundleIdentifier && app.name.isEmpty())
            r.fail(QString(), QStringLiteral("an application needs a bundleIdentifier or a name"));
        r.optionalString("bundlePath", &app.bundlePath);
        // The path must match a bundle from the "bundles" section, which is parsed before this
        // one.
        if (!r.failed() && app.bundlePath) {
            const bool known = std::any_of(scenario.bundles.begin(), scenario.bundles.end(),
                                           [&](const BundleSpec& b) { return b.path == *app.bundlePath; });
            if (!known)
                r.fail("bundlePath", QStringLiteral("no bundle has the path ") + *app.bundlePath);
        }
        if (r.has("pid")) {
            int pid = 0;
            if (r.integer("pid", &pid, 1)) {
                // A pid must differ from every earlier application's pid and from Vesk's own pid.
                if (pids_.count(pid) || pid == scenario.vesk.pid)
                    r.fail("pid", QStringLiteral("%1 is already in use").arg(pid));
                pids_.insert(pid);
                app.pid = pid;
            }
        }
        r.choice("activationPolicy", &app.activationPolicy, kPolicies);
        r.boolean("hidden", &app.hidden);
        r.choice("quit", &app.quitBehaviour, kQuitBehaviours);
        r.number("quitDelay", &app.quitDelay, 0);
        r.boolean("accessibilityResponsive", &app.accessibilityResponsive);
        r.objects("windows", [&](FieldReader& w, int) { app.windows.push_back(readWindow(w)); });
        return app;
    }

    // Each key of "defaults" names a domain whose value must be an object. An empty object still
    // creates an empty domain.
    void readDefaults(FieldReader& r, std::map<QString, QVariantMap>* defaults)
    {
        for (auto it = r.json().begin(); it != r.json().end() && !r.failed(); ++it) {
            if (!it.value().isObject()) {
                r.fail(it.key(), QStringLiteral("expected an object of keys and values"));
                return;
            }
            const QJsonObject values = it.value().toObject();
            QVariantMap& domain = (*defaults)[it.key()];
            for (auto value = values.begin(); value != values.end(); ++value) {
                const QJsonValue v = value.value();
                if (v.isBool()) {
                    domain.insert(value.key(), v.toBool());
                } else if (v.isDouble()) {
                    const double number = v.toDouble();
                    // Whole numbers below 1e15 in size become qlonglong, so 3 is stored as an
                    // integer while 2.5 and 1e15 stay double. Doubles hold every integer of that
                    // size exactly.
                    if (std::floor(number) == number && std::abs(number) < 1e15)
                        domain.insert(value.key(), qlonglong(number));
                    else
                        domain.insert(value.key(), number);
                } else if (v.isString()) {
                    domain.insert(value.key(), v.toString());
                } else {
                    // Arrays, objects and null are rejected, with the path "domain.key".
                    r.fail(it.key() + QLatin1Char('.') + value.key(),
                           QStringLiteral("expected true, false, a number or a string"));
                    return;
                }
            }
        }
    }

    QString* error_;
    std::vector<int> displaySpaces_;
    std::set<int> pids_;
    int windowCount_ = 0;
};

QString lineAndColumn(const QByteArray& text, int offset)
{
    int line = 1;
    int column = 1;
    for (int i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return QStringLiteral("line %1, column %2").arg(line).arg(column);
}

} // namespace

ScenarioLoadResult DesktopScenarioLoader::parse(const QByteArray& json)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    // Syntax errors report their position; the parser only runs on well-formed JSON.
    if (parseError.error != QJsonParseError::NoError)
        return {std::nullopt, QStringLiteral("not valid JSON at %1: %2")
                                  .arg(lineAndColumn(json, parseError.offset), parseError.errorString())};
    if (!document.isObject())
        return {std::nullopt, QStringLiteral("scenario: expected a JSON object at the top level")};
    QString error;
    // The parser writes into `error`; an empty optional always comes with a message.
    auto scenario = ScenarioParser(&error).parse(document.object());
    if (!scenario)
        return {std::nullopt, error};
    return {std::move(scenario), QString()};
}

ScenarioLoadResult DesktopScenarioLoader::loadFile(const QString& path)
{
    const InputFileContents file = readInputFile(path);
    if (!file.ok())
        return {std::nullopt, QStringLiteral("cannot read %1: %2").arg(path, file.error)};
    ScenarioLoadResult result = parse(file.data);
    // Read and parse errors are prefixed with the file path, so the message shows which file
    // failed.
    if (!result.ok())
        result.error = path + QStringLiteral(": ") + result.error;
    return result;
}

ScenarioLoadResult DesktopScenarioLoader::loadDefault()
{
    // Loads the built-in scenario through the same path as any other file, so its errors carry the
    // resource path.
    return loadFile(defaultScenarioResource);
}

} // namespace vesk::platform
