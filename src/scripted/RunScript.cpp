// SPDX-License-Identifier: GPL-3.0-or-later
#include "scripted/RunScript.h"

#include "core/FileIO.h"
#include "platform/VirtualKeyCodes.h"
#include "platform/simulated/DesktopEventSystem.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace vesk {

namespace {

using Action = ScriptStep::Action;

// A vector rather than a map, so that the order shown here is the order used to list the expected
// actions in error messages; `toRaw` and `parse` search it linearly. The static is built once, on
// first use.
const std::vector<std::pair<Action, QString>>& actionNames()
{
    static const std::vector<std::pair<Action, QString>> names{
        {Action::startSession, "startSession"},
        {Action::click, "click"},
        {Action::clickText, "clickText"},
        {Action::type, "type"},
        {Action::key, "key"},
        {Action::launch, "launch"},
        {Action::quit, "quit"},
        {Action::minimize, "minimize"},
        {Action::move, "move"},
        {Action::switchSpace, "switchSpace"},
        {Action::screenshot, "screenshot"},
        {Action::advance, "advance"},
        {Action::sigterm, "sigterm"},
        {Action::terminate, "terminate"},
    };
    return names;
}

// The fields each action takes besides "at", "do" and "comment".
const std::map<Action, std::set<QString>>& allowedFields()
{
    // Any key outside this set, "at", "do" and "comment" makes `parse` reject the step with
    // "unknown field".
    static const std::map<Action, std::set<QString>> fields{
        {Action::startSession, {"apps", "durationSeconds", "goal", "hardcore", "setupSeconds"}},
        {Action::click, {"x", "y", "button"}},
        {Action::clickText, {"text"}},
        {Action::type, {"text"}},
        {Action::key, {"chord"}},
        {Action::launch, {"bundleID"}},
        {Action::quit, {"bundleID"}},
        {Action::minimize, {"bundleID"}},
        {Action::move, {"bundleID", "x", "y", "width", "height"}},
        {Action::switchSpace, {"display", "space", "step"}},
        {Action::screenshot, {"name"}},
        {Action::advance, {"seconds"}},
        {Action::sigterm, {}},
        {Action::terminate, {}},
    };
    return fields;
}

const std::map<QString, std::uint64_t>& modifierFlags()
{
    using namespace platform::EventFlag;
    // Several spellings map to one flag. The keys are lower case because `parseChord` lowers the
    // chord before looking them up.
    static const std::map<QString, std::uint64_t> flags{
        {"cmd", command}, {"command", command}, {"shift", shift}, {"ctrl", control},   {"control", control},
        {"alt", option},  {"option", option},   {"opt", option},  {"fn", secondaryFn},
    };
    return flags;
}

// Why a bundle identifier is malformed; none when it is not. An identifier
// names an application in messages, file names and the store: a control
// character (a NUL above all) or half a UTF-16 pair would cut or garble it there.
std::optional<QString> bundleIdentifierFault(const QString& identifier)
{
    // `Other_Control` covers both the C0 and C1 control ranges. The code point is shown as at
    // least four upper-case hexadecimal digits; a tab, for example, gives U+0009.
    for (const QChar character : identifier) {
        if (character.category() == QChar::Other_Control)
            return QStringLiteral("it holds the control character U+%1")
                .arg(QString::number(character.unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0')));
    }
    // Checked after control characters, so text with both faults reports the control character.
    if (!identifier.isValidUtf16())
        return QStringLiteral("it holds half a UTF-16 surrogate pair");
    return std::nullopt;
}

// The text as a JSON string, so that a control character shows as its escape.
QString quoted(const QString& text)
{
    // The text is wrapped in a one-element array and written compactly, and the two brackets are
    // cut off. For the text a"b, this gives ["a\"b"] and then "a\"b", quotes included.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// Reads the fields of one step; the first problem found is kept.
class StepReader {
public:
    // `object_` is a reference, so the reader must not outlive the object it reads. The prefix
    // names the step, for example "steps[3] (click): ".
    StepReader(const QJsonObject& object, QString prefix) : object_(object), prefix_(std::move(prefix)) { }

    bool failed() const { return !error_.isEmpty(); }
    const QString& error() const { return error_; }
    void fail(const QString& message)
    {
        // Only the first message is kept, so reading may go on after a failure without replacing
        // it.
        if (error_.isEmpty())
            error_ = prefix_ + message;
    }
    // A JSON null counts as absent, so "x": null takes the fallback or fails as missing.
    bool has(const QString& key) const { return object_.contains(key) && !object_.value(key).isNull(); }

    double number(const QString& key, std::optional<double> fallback = std::nullopt)
    {
        // A missing key with a fallback returns the fallback silently; without one it fails and
        // returns 0.
        if (!has(key)) {
            if (!fallback)
                fail(QStringLiteral("missing \"%1\"").arg(key));
            return fallback.value_or(0);
        }
        const QJsonValue value = object_.value(key);
        // Non-finite values are rejected, so only finite numbers reach the step.
        if (!value.isDouble() || !std::isfinite(value.toDouble())) {
            fail(QStringLiteral("\"%1\" must be a number").arg(key));
            return 0;
        }
        return value.toDouble();
    }

    int integer(const QString& key, std::optional<int> fallback = std::nullopt)
    {
        const double value = number(key, fallback ? std::optional<double>(*fallback) : std::nullopt);
        // `failed()` covers the whole reader, so an earlier failed field also makes this return 0.
        if (failed())
            return 0;
        // Fractions and magnitudes above 1e9 are refused before the cast, so the value always fits
        // an `int`; 3.0 gives 3, while 2.5 fails.
        if (value != std::floor(value) || std::abs(value) > 1e9) {
            fail(QStringLiteral("\"%1\" must be a whole number").arg(key));
            return 0;
        }
        return static_cast<int>(value);
    }

    QString text(const QString& key)
    {
        if (!has(key)) {
            fail(QStringLiteral("missing \"%1\"").arg(key));
            return {};
        }
        const QJsonValue value = object_.value(key);
        // Whitespace-only text counts as empty. Accepted text is returned as written, untrimmed.
        if (!value.isString() || value.toString().trimmed().isEmpty()) {
            fail(QStringLiteral("\"%1\" must be a non-empty text").arg(key));
            return {};
        }
        return value.toString();
    }

    // Unlike `text`, an empty string is accepted here; absent or null gives `nullopt` without a
    // failure.
    std::optional<QString> optionalText(const QString& key)
    {
        if (!has(key))
            return std::nullopt;
        const QJsonValue value = object_.value(key);
        if (!value.isString()) {
            fail(QStringLiteral("\"%1\" must be a text").arg(key));
            return std::nullopt;
        }
        return value.toString();
    }

    bool boolean(const QString& key, bool fallback)
    {
        if (!has(key))
            return fallback;
        const QJsonValue value = object_.value(key);
        if (!value.isBool()) {
            fail(QStringLiteral("\"%1\" must be true or false").arg(key));
            return fallback;
        }
        return value.toBool();
    }

    QString bundleIdentifier(const QString& key)
    {
        // `text` has already refused empty input. On a malformed identifier the text is still
        // returned; callers rely on `failed()`, not on the value.
        const QString identifier = text(key);
        if (failed())
            return {};
        if (const std::optional<QString> fault = bundleIdentifierFault(identifier))
            fail(QStringLiteral("\"%1\" %2 is malformed: %3").arg(key, quoted(identifier), *fault));
        return identifier;
    }

    QStringList bundleIdentifierList(const QString& key)
    {
        // There is no fallback: a missing or non-array value fails.
        if (!has(key) || !object_.value(key).isArray()) {
            fail(QStringLiteral("\"%1\" must be an array of bundle identifiers").arg(key));
            return {};
        }
        QStringList result;
        const QJsonArray array = object_.value(key).toArray();
        for (qsizetype i = 0; i < array.size(); ++i) {
            // A non-string element converts to an empty string, but the `isString` test below
            // rejects it before that matters. The first bad element ends the read with an empty
            // list.
            const QString identifier = array.at(i).toString();
            if (!array.at(i).isString() || identifier.trimmed().isEmpty()) {
                fail(QStringLiteral("\"%1\"[%2] must be a non-empty text").arg(key).arg(i));
                return {};
            }
            if (const std::optional<QString> fault = bundleIdentifierFault(identifier)) {
                fail(QStringLiteral("\"%1\"[%2] %3 is malformed: %4").arg(key).arg(i).arg(quoted(identifier), *fault));
                return {};
            }
            result.append(identifier);
        }
        // An empty array fails too, because a session must name at least one application.
        if (result.isEmpty())
            fail(QStringLiteral("\"%1\" must name at least one application").arg(key));
        return result;
    }

private:
    const QJsonObject& object_;
    QString prefix_;
    QString error_;
};

void parseChord(StepReader& reader, ScriptStep& step)
{
    // `step.chord` keeps the spelling as written; only the parsed parts are lowered.
    step.chord = reader.text("chord");
    if (reader.failed())
        return;
    // For example, "Cmd+Shift+K" becomes "cmd+shift+k" and splits into cmd and shift, which set
    // flags, and k, which becomes the key code. Spaces around each part are trimmed.
    const QStringList parts = step.chord.toLower().split('+');
    std::optional<std::int64_t> keyCode;
    for (const QString& rawPart : parts) {
        const QString part = rawPart.trimmed();
        if (const auto flag = modifierFlags().find(part); flag != modifierFlags().end()) {
            // Flags are combined with OR, so naming a modifier twice does no harm.
            step.modifierFlags |= flag->second;
            continue;
        }
        const std::optional<std::int64_t> code = platform::virtualKeyCodeNamed(part);
        if (!code) {
            reader.fail(QStringLiteral("unknown key \"%1\" in \"chord\"").arg(part));
            return;
        }
        // Exactly one non-modifier part is allowed: a second key fails here, and none fails after
        // the loop.
        if (keyCode) {
            reader.fail(QStringLiteral("\"chord\" names more than one key"));
            return;
        }
        keyCode = code;
    }
    if (!keyCode) {
        reader.fail(QStringLiteral("\"chord\" names no key"));
        return;
    }
    step.keyCode = *keyCode;
}

void readActionFields(StepReader& reader, ScriptStep& step)
{
    switch (step.action) {
    case Action::startSession:
        step.apps = reader.bundleIdentifierList("apps");
        // No fallback, so a session must state its duration. The message below records that 0
        // means no limit.
        step.durationSeconds = reader.integer("durationSeconds");
        if (!reader.failed() && step.durationSeconds < 0)
            reader.fail(QStringLiteral("\"durationSeconds\" must not be negative (0 means no limit)"));
        step.goal = reader.optionalText("goal");
        step.hardcore = reader.boolean("hardcore", false);
        // `setupSeconds` is optional and defaults to 0.
        step.setupSeconds = reader.integer("setupSeconds", 0);
        if (!reader.failed() && step.setupSeconds < 0)
            reader.fail(QStringLiteral("\"setupSeconds\" must not be negative"));
        break;
    case Action::click:
        step.point = QPointF(reader.number("x"), reader.number("y"));
        // The button defaults to 0; the message below maps 0 to left, 1 to right and 2 to other.
        step.button = reader.integer("button", 0);
        if (!reader.failed() && (step.button < 0 || step.button > 2))
            reader.fail(QStringLiteral("\"button\" must be 0 (left), 1 (right) or 2 (other)"));
        break;
    case Action::clickText:
    case Action::type:
        step.text = reader.text("text");
        break;
    case Action::key:
        parseChord(reader, step);
        break;
    case Action::launch:
    case Action::quit:
    case Action::minimize:
        step.bundleID = reader.bundleIdentifier("bundleID");
        break;
    case Action::move:
        step.bundleID = reader.bundleIdentifier("bundleID");
        step.point = QPointF(reader.number("x"), reader.number("y"));
        // Width and height are optional. Each one is read and must be above 0 only when it is
        // present; otherwise the step's field keeps its value.
        for (auto [key, field] : {std::pair{"width", &step.width}, std::pair{"height", &step.height}}) {
            if (!reader.has(key))
                continue;
            *field = reader.number(key);
            if (!reader.failed() && *field <= 0)
                reader.fail(QStringLiteral("\"%1\" must be above 0").arg(key));
        }
        break;
    case Action::switchSpace:
        step.display = reader.integer("display", 0);
        if (!reader.failed() && step.display < 0)
            reader.fail(QStringLiteral("\"display\" must not be negative"));
        // "space" and "step" exclude each other. With neither given, `spaceStep` is 1; a negative
        // step is accepted, and only 0 is refused.
        if (reader.has("space") && reader.has("step")) {
            reader.fail(QStringLiteral("give either \"space\" or \"step\", not both"));
        } else if (reader.has("space")) {
            step.space = reader.integer("space");
            if (!reader.failed() && *step.space < 0)
                reader.fail(QStringLiteral("\"space\" must not be negative"));
        } else {
            step.spaceStep = reader.integer("step", 1);
            if (!reader.failed() && step.spaceStep == 0)
                reader.fail(QStringLiteral("\"step\" must not be 0"));
        }
        break;
    case Action::screenshot:
        step.name = reader.text("name");
        // Only letters, digits, ".", "_" and "-" pass: "after-start.1" is accepted, "a b" is not.
        // Uniqueness across the script is checked in `parse`.
        if (!reader.failed() && !QRegularExpression("^[A-Za-z0-9_.-]+$").match(step.name).hasMatch())
            reader.fail(QStringLiteral("\"name\" may only hold letters, digits, \".\", \"_\" and \"-\""));
        break;
    case Action::advance:
        // The seconds default to 0 and may be fractional.
        step.seconds = reader.number("seconds", 0);
        if (!reader.failed() && step.seconds < 0)
            reader.fail(QStringLiteral("\"seconds\" must not be negative"));
        break;
    case Action::sigterm:
    case Action::terminate:
        break;
    }
}

RunScript::ParseResult failure(const QString& message)
{
    // A result without a script, carrying only the message.
    return {std::nullopt, message};
}

} // namespace

QString toRaw(ScriptStep::Action action)
{
    // A linear search over the name table; an action missing from it gives an empty string.
    for (const auto& [candidate, name] : actionNames()) {
        if (candidate == action)
            return name;
    }
    return {};
}

namespace {

// The services a script names; the first problem found.
std::optional<QString> readEndpoints(const QJsonValue& value, ServiceEndpoints& endpoints)
{
    // Only "analytics", "reports" and "updates" are known, and "updates" fills `updateFeed`.
    // Services that are not named leave their endpoints untouched.
    if (!value.isObject())
        return QStringLiteral("must be an object");
    const QJsonObject object = value.toObject();
    const std::map<QString, std::optional<QUrl>*> entries{{QStringLiteral("analytics"), &endpoints.analytics},
                                                          {QStringLiteral("reports"), &endpoints.reports},
                                                          {QStringLiteral("updates"), &endpoints.updateFeed}};
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        const auto entry = entries.find(it.key());
        if (entry == entries.end())
            return QStringLiteral("unknown service \"%1\"; expected analytics, reports, updates").arg(it.key());
        // A non-string value converts to an empty URL, which the checks below reject. A URL must
        // parse in strict mode, have a host, and use http or https.
        const QUrl url(it.value().toString(), QUrl::StrictMode);
        if (!url.isValid() || url.host().isEmpty()
            || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
            return QStringLiteral("\"%1\" must be an http or https URL").arg(it.key());
        *entry->second = url;
    }
    return std::nullopt;
}

} // namespace

RunScript::ParseResult RunScript::parse(const QByteArray& json)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    // The offset comes from `QJsonParseError`, counted in the input bytes.
    if (parseError.error != QJsonParseError::NoError)
        return failure(
            QStringLiteral("not valid JSON at offset %1: %2").arg(parseError.offset).arg(parseError.errorString()));
    if (!document.isObject())
        return failure(QStringLiteral("the script must be a JSON object with \"steps\""));
    const QJsonObject root = document.object();
    if (!root.value("steps").isArray())
        return failure(QStringLiteral("\"steps\" must be an array"));

    RunScript script;
    if (root.contains("language")) {
        script.language_ = fromRaw<VeskLanguage>(root.value("language").toString());
        // An unknown language is refused; the key may also be left out entirely.
        if (!script.language_)
            return failure(QStringLiteral("\"language\" must be one of system, de, en, it, fr, es"));
    }
    if (root.contains("endpoints")) {
        if (const std::optional<QString> problem = readEndpoints(root.value("endpoints"), script.endpoints_))
            return failure(QStringLiteral("\"endpoints\": ") + *problem);
    }
    std::set<QString> screenshotNames;
    const QJsonArray steps = root.value("steps").toArray();
    for (qsizetype i = 0; i < steps.size(); ++i) {
        if (!steps.at(i).isObject())
            return failure(QStringLiteral("steps[%1]: must be an object").arg(i));
        const QJsonObject object = steps.at(i).toObject();

        const QJsonValue doValue = object.value("do");
        // The message lists every action name, in the table's order.
        const auto name = std::find_if(actionNames().begin(), actionNames().end(),
                                       [&](const auto& entry) { return entry.second == doValue.toString(); });
        if (!doValue.isString() || name == actionNames().end())
            return failure(QStringLiteral("steps[%1]: unknown or missing \"do\" (%2); expected one of %3")
                               .arg(i)
                               .arg(doValue.isString() ? "\"" + doValue.toString() + "\"" : QStringLiteral("none"))
                               .arg([] {
                                   QStringList all;
                                   for (const auto& entry : actionNames())
                                       all.append(entry.second);
                                   return all.join(", ");
                               }()));

        ScriptStep step;
        step.action = name->first;
        // The step keeps its position in the file, so messages produced after the sort still name
        // steps as written.
        step.index = static_cast<int>(i);
        StepReader reader(object, QStringLiteral("steps[%1] (%2): ").arg(i).arg(name->second));

        const std::set<QString>& allowed = allowedFields().at(step.action);
        // Unknown fields are reported first. Reading continues, but since the reader keeps its
        // first message, the unknown field is the one returned.
        for (const QString& key : object.keys()) {
            if (key != "at" && key != "do" && key != "comment" && !allowed.count(key))
                reader.fail(QStringLiteral("unknown field \"%1\"").arg(key));
        }
        // "at" is required, must not be negative, and may be fractional.
        step.at = reader.number("at");
        if (!reader.failed() && step.at < 0)
            reader.fail(QStringLiteral("\"at\" must not be negative"));
        readActionFields(reader, step);
        // Screenshot names must be unique across the script; duplicates are checked in file order,
        // before the sort.
        if (!reader.failed() && step.action == Action::screenshot && !screenshotNames.insert(step.name).second)
            reader.fail(QStringLiteral("the screenshot name \"%1\" is already used").arg(step.name));
        if (reader.failed())
            return failure(reader.error());
        script.steps_.push_back(step);
    }

    // A stable sort by "at" keeps file order among steps with the same time.
    std::stable_sort(script.steps_.begin(), script.steps_.end(),
                     [](const ScriptStep& a, const ScriptStep& b) { return a.at < b.at; });
    // A step whose time has passed runs at once, so the advances add up.
    double time = 0;
    for (const ScriptStep& step : script.steps_) {
        // Virtual time never goes back, and each advance adds its seconds on top of it. For
        // example, advance 100 at 0 gives 100; a click at 50 leaves 100; advance 30 at 200 gives
        // 230. Each total is checked against `maximumSeconds`.
        time = std::max(time, step.at) + (step.action == Action::advance ? step.seconds : 0);
        if (time > maximumSeconds)
            return failure(QStringLiteral("steps[%1] (%2): the run may cover at most %3 seconds of virtual time")
                               .arg(step.index)
                               .arg(toRaw(step.action))
                               .arg(maximumSeconds));
    }
    // Checked in sorted order, so a terminate written early in the file but timed after every
    // other step passes. Of two terminates, the earlier one fails.
    for (size_t i = 0; i + 1 < script.steps_.size(); ++i) {
        if (script.steps_[i].action == Action::terminate)
            return failure(QStringLiteral("steps[%1] (terminate): must be the last step; steps[%2] comes after it")
                               .arg(script.steps_[i].index)
                               .arg(script.steps_[i + 1].index));
    }
    return {std::move(script), {}};
}

RunScript::ParseResult RunScript::loadFile(const QString& path)
{
    // A read failure names the path in the message; the file's contents are parsed like any other
    // script text.
    const InputFileContents file = readInputFile(path);
    if (!file.ok())
        return failure(QStringLiteral("cannot read the script %1: %2").arg(path, file.error));
    return parse(file.data);
}

double RunScript::endTime() const
{
    // The last step's "at" after sorting. An advance's own seconds are not included: an advance of
    // 50 at 10 gives 10.
    return steps_.empty() ? 0 : steps_.back().at;
}

std::optional<QString> RunScript::uninstalledApplication(const std::function<bool(const QString&)>& isInstalled) const
{
    // Only the "apps" of startSession steps are checked, in time order. The first application that
    // is not installed is reported with its step's index from the file and its position in the
    // array.
    for (const ScriptStep& step : steps_) {
        if (step.action != Action::startSession)
            continue;
        for (qsizetype i = 0; i < step.apps.size(); ++i) {
            if (!isInstalled(step.apps.at(i)))
                return QStringLiteral("steps[%1] (startSession): \"apps\"[%2] %3 is not installed on the desktop")
                    .arg(step.index)
                    .arg(i)
                    .arg(quoted(step.apps.at(i)));
        }
    }
    return std::nullopt;
}

} // namespace vesk
