/*
 * Turns MQTT topics and payloads into the bridge's values and back. It builds the topic names, the
 * discovery and state JSON for each light and error messages with a code, and it parses light
 * commands, published states and sequence uploads. Incoming commands and uploads first pass
 * through jsonObject and onlyKnownKeys, then each key is checked by type and range, mostly with
 * integer(). Any failure returns a German message instead of partial values. applyCommand and
 * sendsChannels tell how a parsed command changes a LightState, and channelLevels gives the three
 * channel values that state stands for.
 */
#include "Messages.h"

#include "StrictJson.h"

#include "document/SequenceChecker.h"
#include "sequence/HeaderValues.h"
#include "sequence/Ini.h"
#include "link/TransmitterDiscovery.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace bridge {

namespace {

// The keys a light command may have; any other key makes parseLightCommand fail.
const QStringList StateKeys = {QStringLiteral("state"), QStringLiteral("color"), QStringLiteral("brightness"),
                               QStringLiteral("effect"), QStringLiteral("transition"),
                               QStringLiteral("flash")};
// The keys an upload request may have, checked the same way by parseUploadRequest.
const QStringList UploadKeys = {QStringLiteral("slot"), QStringLiteral("follow"), QStringLiteral("then"),
                                QStringLiteral("rgb")};

// Parses a payload that must be a JSON object; Qt's parse error is reported with its message and
// the character offset.
Result<QJsonObject, QString> jsonObject(const QByteArray& payload)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(payload, &error);
    if (error.error != QJsonParseError::NoError)
        return Failure{QStringLiteral("kein gültiges JSON: %1 (Zeichen %2)").arg(error.errorString()).arg(error.offset)};
    // What Qt took may still be no JSON ("1.", "\\O", raw control characters): refused as well.
    if (const QString fault = strictJsonFault(payload); !fault.isEmpty())
        return Failure{QStringLiteral("kein gültiges JSON: ") + fault};
    // Arrays and scalars parse without error but are refused here, so callers can read keys
    // directly.
    if (!doc.isObject())
        return Failure{QStringLiteral("kein JSON-Objekt")};
    return doc.object();
}

// Fails on the first key not in `known`, naming it in the message.
Result<void, QString> onlyKnownKeys(const QJsonObject& o, const QStringList& known)
{
    for (const QString& key : o.keys())
        if (!known.contains(key))
            return Failure{QStringLiteral("unbekannter Schlüssel „%1“").arg(key)};
    return {};
}

// A whole number within min..max.
Result<int, QString> integer(const QJsonValue& v, const QString& name, int min, int max)
{
    // JSON numbers are doubles in Qt, so a whole number is one equal to its floor: 12.0 passes,
    // 12.5 fails, and 256 fails when max is 255. A string such as "12" fails the isDouble test.
    const double d = v.toDouble(std::nan(""));
    if (!v.isDouble() || d != std::floor(d) || d < min || d > max)
        return Failure{QStringLiteral("%1 muss eine ganze Zahl von %2 bis %3 sein").arg(name).arg(min).arg(max)};
    return int(d);
}

// The check's boxes as notes; a conversion error ends the check.
class NoteReporter : public CheckReporter {
public:
    // Every message the check gives, in the order given.
    QStringList notes;
    // Line breaks become spaces and runs of whitespace collapse, so each note fits into a one-line
    // error text.
    void message(const QString& text) override { notes << QString(text).replace(u'\n', u' ').simplified(); }
    void conversionError(const QString& text) override { notes << text.simplified(); }
};

} // namespace

// m_base is prefix/node/, the root under which command() matches topics; config topics use only
// the discovery prefix and the node.
Topics::Topics(const QString& prefix, const QString& node, const QString& discoveryPrefix)
    : m_base(prefix + u'/' + node + u'/'), m_node(node), m_discovery(discoveryPrefix)
{
}

// The discovery config topic: <discovery>/light/<node>/modul_<targetText(target)>/config.
QString Topics::config(int target) const
{
    return m_discovery + QStringLiteral("/light/") + m_node + QStringLiteral("/modul_") + targetText(target) +
           QStringLiteral("/config");
}

// Splits a topic below <base>modul/ into exactly two parts, so tintaro/node/modul/3/set gives "3"
// and "set". Fewer or more parts, or a topic outside that head, give nullopt. The parts are not
// checked here.
std::optional<Topics::Command> Topics::command(const QString& topic) const
{
    const QString head = m_base + QStringLiteral("modul/");
    if (!topic.startsWith(head))
        return std::nullopt;
    const QStringList parts = topic.mid(head.size()).split(u'/');
    if (parts.size() != 2)
        return std::nullopt;
    return Command{parts[0], parts[1]};
}

// Each channel is colour × brightness / 255 in integer division, so it never exceeds the colour:
// (255, 128, 0) at brightness 128 gives (128, 64, 0). A state that is off gives zeros whatever
// colour it holds.
std::array<int, 3> channelLevels(const LightState& s)
{
    if (!s.on)
        return {0, 0, 0};
    return {s.color[0] * s.brightness / 255, s.color[1] * s.brightness / 255, s.color[2] * s.brightness / 255};
}

// Index 0 is the fixed colour and index s is the sequence in slot s, so an effect's index is what
// LightState.effect holds; slotTotal 3 gives four names.
QStringList effectList(int slotTotal)
{
    QStringList list{QStringLiteral("Feste Farbe")};
    for (int s = 1; s <= slotTotal; ++s)
        list << QStringLiteral("Sequenz %1").arg(s);
    return list;
}

// A single module gets its own variant's slot count. "alle" gets the smallest count among
// announced modules, never more than the ATtiny85 count, so every slot offered there exists on
// each announced module.
int slotCount(const BridgeConfig& config, int target)
{
    if (target != AllModules)
        return variantSlotCount(config.modules[std::size_t(target)].variant);
    int slotTotal = variantSlotCount(ModuleVariant::ATtiny85);
    for (int m = 0; m < ModuleCount; ++m)
        if (config.modules[std::size_t(m)].announced)
            slotTotal = std::min(slotTotal, variantSlotCount(config.modules[std::size_t(m)].variant));
    return slotTotal;
}

// A configured name wins; an empty one falls back to "Modul N" or "Alle Module".
QString lightName(const BridgeConfig& config, int target)
{
    const QString& name = config.modules[std::size_t(target)].name;
    if (!name.isEmpty())
        return name;
    return target == AllModules ? QStringLiteral("Alle Module") : QStringLiteral("Modul %1").arg(target);
}

// Builds Home Assistant's discovery config for one light, using the JSON schema with RGB colour,
// brightness, effects, transitions and flashes. availability_mode "all" needs both the bridge
// status topic and the sender topic to report the light available. The device identifier depends
// only on the node, so all eight lights share one device per node, while unique_id adds the
// target.
QByteArray discoveryPayload(const BridgeConfig& config, const Topics& topics, int target, const QString& version)
{
    QJsonObject device{
        {QStringLiteral("identifiers"), QJsonArray{QStringLiteral("tintaro_") + config.node}},
        {QStringLiteral("name"), QStringLiteral("Tintaro ") + config.node},
        {QStringLiteral("manufacturer"), QStringLiteral("Tintaro")},
        {QStringLiteral("model"), QStringLiteral("Infrarot-Sender ") + TransmitterDiscovery::ProductName},
        {QStringLiteral("sw_version"), version},
    };
    QJsonObject o{
        {QStringLiteral("name"), lightName(config, target)},
        {QStringLiteral("unique_id"),
         QStringLiteral("tintaro_") + config.node + QStringLiteral("_modul_") + targetText(target)},
        {QStringLiteral("schema"), QStringLiteral("json")},
        {QStringLiteral("command_topic"), topics.set(target)},
        {QStringLiteral("state_topic"), topics.state(target)},
        {QStringLiteral("availability"),
         QJsonArray{QJsonObject{{QStringLiteral("topic"), topics.status()}},
                    QJsonObject{{QStringLiteral("topic"), topics.sender()}}}},
        {QStringLiteral("availability_mode"), QStringLiteral("all")},
        {QStringLiteral("supported_color_modes"), QJsonArray{QStringLiteral("rgb")}},
        {QStringLiteral("brightness"), true},
        {QStringLiteral("effect"), true},
        {QStringLiteral("effect_list"), QJsonArray::fromStringList(effectList(slotCount(config, target)))},
        {QStringLiteral("transition"), true},
        {QStringLiteral("flash"), true},
        {QStringLiteral("flash_time_short"), FlashShortSeconds},
        {QStringLiteral("flash_time_long"), FlashLongSeconds},
        {QStringLiteral("device"), device},
        {QStringLiteral("origin"),
         QJsonObject{{QStringLiteral("name"), QStringLiteral("tintaro-bridge")}, {QStringLiteral("sw_version"), version}}},
    };
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// Builds the state as Home Assistant reads it. An effect index outside the list is published under
// the first name, the fixed colour.
QByteArray statePayload(const LightState& s, const QStringList& effects)
{
    QJsonObject o{
        {QStringLiteral("state"), s.on ? QStringLiteral("ON") : QStringLiteral("OFF")},
        {QStringLiteral("color_mode"), QStringLiteral("rgb")},
        {QStringLiteral("brightness"), s.brightness},
        {QStringLiteral("color"),
         QJsonObject{{QStringLiteral("r"), s.color[0]}, {QStringLiteral("g"), s.color[1]}, {QStringLiteral("b"), s.color[2]}}},
        {QStringLiteral("effect"), effects.value(s.effect, effects.value(0))},
    };
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// Reads back a payload in the form statePayload writes. Unlike commands, it accepts unknown keys
// and skips the strict JSON test. Still, state must be ON or OFF, effect must name an entry of
// `effects`, and brightness and r, g and b must be whole numbers from 0 to 255, or nothing is
// returned. A payload that is not an object reads as an empty object and fails the state test.
std::optional<LightState> parseStatePayload(const QByteArray& payload, const QStringList& effects)
{
    const QJsonObject o = QJsonDocument::fromJson(payload).object();
    const QJsonObject color = o.value(QLatin1String("color")).toObject();
    const qsizetype effect = effects.indexOf(o.value(QLatin1String("effect")).toString());
    const QString state = o.value(QLatin1String("state")).toString();
    if ((state != QLatin1String("ON") && state != QLatin1String("OFF")) || effect < 0)
        return std::nullopt;
    LightState s;
    s.on = state == QLatin1String("ON");
    s.effect = int(effect);
    // The empty name is never shown; only whether the value passes counts here.
    const auto level = [](const QJsonValue& v) { return integer(v, QString(), 0, 255); };
    const auto b = level(o.value(QLatin1String("brightness")));
    const auto r = level(color.value(QLatin1String("r")));
    const auto g = level(color.value(QLatin1String("g")));
    const auto bl = level(color.value(QLatin1String("b")));
    if (!b || !r || !g || !bl)
        return std::nullopt;
    s.brightness = *b;
    s.color = {*r, *g, *bl};
    return s;
}

// Maps each error kind to the code published with it; a kind not in the table gives the generic
// "error".
QString errorCode(ErrorKind kind)
{
    struct Code {
        ErrorKind kind;
        const char* code;
    };
    static constexpr Code Codes[] = {
        {ErrorKind::NoTransmitter, "no_transmitter"}, {ErrorKind::NoPermission, "no_permission"},
        {ErrorKind::CannotOpen, "cannot_open"},       {ErrorKind::Refused, "refused"},
        {ErrorKind::Incomplete, "incomplete"},        {ErrorKind::TooLarge, "too_large"},
        {ErrorKind::UnknownModule, "unknown_module"}, {ErrorKind::InvalidCommand, "invalid_command"},
        {ErrorKind::InvalidUpload, "invalid_upload"},
    };
    for (const Code& c : Codes)
        if (c.kind == kind)
            return QString::fromLatin1(c.code);
    return QStringLiteral("error");
}

// Builds the error as JSON: the given topic, the kind's code and the German text.
QByteArray errorPayload(const QString& topic, ErrorKind kind, const QString& error)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("topic"), topic},
                                     {QStringLiteral("code"), errorCode(kind)},
                                     {QStringLiteral("error"), error}})
        .toJson(QJsonDocument::Compact);
}

// Parses a light command. Every key present is checked by type and range, and the first bad one
// fails the whole command with its reason. A command must hold at least one of state, color,
// brightness, effect or flash, so a transition alone is refused.
Result<LightCommand, QString> parseLightCommand(const QByteArray& payload, const QStringList& effects)
{
    const auto parsed = jsonObject(payload);
    if (!parsed)
        return Failure{parsed.error()};
    const QJsonObject& o = *parsed;
    if (const auto known = onlyKnownKeys(o, StateKeys); !known)
        return Failure{known.error()};
    LightCommand c;
    if (o.contains(QLatin1String("state"))) {
        const QString state = o.value(QLatin1String("state")).toString();
        if (state != QLatin1String("ON") && state != QLatin1String("OFF"))
            return Failure{QStringLiteral("state muss „ON“ oder „OFF“ sein")};
        c.on = state == QLatin1String("ON");
    }
    if (o.contains(QLatin1String("color"))) {
        const QJsonValue v = o.value(QLatin1String("color"));
        if (!v.isObject())
            return Failure{QStringLiteral("color muss ein Objekt {\"r\", \"g\", \"b\"} sein")};
        const QJsonObject color = v.toObject();
        // Requires exactly r, g and b, with no extra key and none missing.
        if (color.size() != 3 || !color.contains(QLatin1String("r")) || !color.contains(QLatin1String("g")) ||
            !color.contains(QLatin1String("b")))
            return Failure{QStringLiteral("color muss genau r, g und b enthalten")};
        std::array<int, 3> rgb{};
        const char* names[] = {"r", "g", "b"};
        for (int i = 0; i < 3; ++i) {
            const QString name = QString::fromLatin1(names[i]);
            const auto level = integer(color.value(name), QStringLiteral("color.") + name, 0, 255);
            if (!level)
                return Failure{level.error()};
            rgb[std::size_t(i)] = *level;
        }
        c.color = rgb;
    }
    if (o.contains(QLatin1String("brightness"))) {
        const auto b = integer(o.value(QLatin1String("brightness")), QStringLiteral("brightness"), 0, 255);
        if (!b)
            return Failure{b.error()};
        c.brightness = *b;
    }
    if (o.contains(QLatin1String("effect"))) {
        // The effect is matched by its name, and its index becomes the mode. A non-string reads as
        // an empty string, which the isString test refuses even if the list held an empty name.
        const qsizetype mode = effects.indexOf(o.value(QLatin1String("effect")).toString());
        if (!o.value(QLatin1String("effect")).isString() || mode < 0)
            return Failure{QStringLiteral("effect muss einer von „%1“ sein").arg(effects.join(QStringLiteral("“, „")))};
        c.effect = int(mode);
    }
    if (o.contains(QLatin1String("transition"))) {
        const QJsonValue v = o.value(QLatin1String("transition"));
        // Seconds, fractions allowed, are rounded to whole milliseconds: 2.5 gives 2500.
        const double seconds = v.toDouble(-1);
        if (!v.isDouble() || seconds < 0 || seconds > MaxTransitionSeconds)
            return Failure{QStringLiteral("transition muss eine Zahl von 0 bis %1 (Sekunden) sein").arg(MaxTransitionSeconds)};
        c.transitionMs = int(std::lround(seconds * 1000));
    }
    if (o.contains(QLatin1String("flash"))) {
        // Accepts only "short" or "long"; a non-string reads as an empty text and is refused.
        const QString flash = o.value(QLatin1String("flash")).toString();
        if (flash != QLatin1String("short") && flash != QLatin1String("long"))
            return Failure{QStringLiteral("flash muss „short“ oder „long“ sein")};
        c.flash = flash == QLatin1String("short") ? Flash::Short : Flash::Long;
    }
    if (!c.on && !c.color && !c.brightness && !c.effect && !c.flash)
        return Failure{QStringLiteral("der Befehl enthält weder state noch color, brightness, effect oder flash")};
    return c;
}

// Applies a command to a state. A brightness of 0 is not stored but switches the light off, so the
// last brightness comes back with the next ON: {brightness: 0} and then {state: ON} return at the
// earlier level. Otherwise an explicit state wins, and a colour, brightness or effect without a
// state switches the light on.
LightState applyCommand(LightState s, const LightCommand& c)
{
    if (c.color)
        s.color = *c.color;
    if (c.brightness && *c.brightness > 0)
        s.brightness = *c.brightness;
    if (c.effect)
        s.effect = *c.effect;
    if (c.brightness == 0)
        s.on = false;
    else if (c.on)
        s.on = *c.on;
    else if (c.color || c.brightness || c.effect)
        s.on = true;
    return s;
}

// Tells whether channel values must be sent. They always are without an effect; with an effect,
// only when a colour, a brightness or OFF comes with it. An effect alone, or with ON, sends just
// the mode.
bool sendsChannels(const LightCommand& c)
{
    return !c.effect || c.color || c.brightness || c.on == false;
}

// Parses an upload to a slot of `target`. slot and follow are counted from 1 against slotCount,
// then names a commit step, and rgb holds the text of a .rgb file. The sequence is loaded and
// checked for completeness, then given its slot and follow. Its maximum step count must match that
// of each module it reaches.
Result<UploadRequest, QString> parseUploadRequest(const QByteArray& payload, const BridgeConfig& config, int target)
{
    const auto parsed = jsonObject(payload);
    if (!parsed)
        return Failure{parsed.error()};
    const QJsonObject& o = *parsed;
    if (const auto known = onlyKnownKeys(o, UploadKeys); !known)
        return Failure{known.error()};
    const int slotTotal = slotCount(config, target);
    UploadRequest r;
    if (!o.contains(QLatin1String("slot")))
        return Failure{QStringLiteral("slot fehlt")};
    const auto slot = integer(o.value(QLatin1String("slot")), QStringLiteral("slot"), 1, slotTotal);
    if (!slot)
        return Failure{slot.error()};
    // The slot is counted from 1 in the payload and from 0 in the request: slot 1 gives slotIndex
    // 0.
    r.slotIndex = *slot - 1;

    const QJsonValue follow = o.value(QLatin1String("follow"));
    // followIndex 0 is none, 1 is the fixed colour, and slot s is s + 1, so follow 2 gives 3. A
    // missing follow means none.
    if (follow.isUndefined() || follow.toString() == QLatin1String("keine")) {
        r.followIndex = 0;
    } else if (follow.toString() == QLatin1String("farbe")) {
        r.followIndex = 1;
    } else {
        const auto s = integer(follow, QStringLiteral("follow"), 1, slotTotal);
        if (!s)
            return Failure{QStringLiteral("follow muss „keine“, „farbe“ oder eine ganze Zahl von 1 bis %1 sein")
                               .arg(slotTotal)};
        r.followIndex = *s + 1;
    }

    const QJsonValue then = o.value(QLatin1String("then"));
    // A missing then means no commit step after the upload.
    if (then.isUndefined())
        r.then = protocol::CommitStep::None;
    else if (const auto step = protocol::commitStepNamed(then.toString().toStdString()))
        r.then = *step;
    else
        return Failure{QStringLiteral("then muss „speichern“, „abspielen“ oder „abbruch“ sein")};

    const QJsonValue rgb = o.value(QLatin1String("rgb"));
    if (!rgb.isString())
        return Failure{QStringLiteral("rgb fehlt (der Text einer .rgb-Datei)")};
    // A quick shape test before loading: without [Header] Count and [Sequenz] TS0 the text is
    // refused before the checker runs.
    const IniDocument ini(rgb.toString().toUtf8());
    if (!ini.contains(QStringLiteral("Header"), QStringLiteral("Count")) ||
        !ini.contains(QStringLiteral("Sequenz"), QStringLiteral("TS0")))
        return Failure{QStringLiteral("rgb ist keine Sequenz: [Header] Count oder [Sequenz] TS0 fehlt")};
    NoteReporter reporter;
    r.sequence = std::make_shared<SequenceDocument>();
    r.sequence->load(readRgbFile(ini));
    // The notes are returned with a complete sequence as well; for an incomplete one they form the
    // error text.
    const bool complete = SequenceChecker(*r.sequence, reporter).check().complete;
    r.notes = reporter.notes;
    if (!complete)
        return Failure{QStringLiteral("rgb ist keine gültige Sequenz: ") + reporter.notes.join(u' ')};
    // Set after loading, so the request's slot and follow replace whatever the loaded file gave
    // the document.
    r.sequence->setSlotIndex(r.slotIndex);
    r.sequence->setFollowIndex(r.followIndex);
    // A single module is compared only with itself, and "alle" with every announced module;
    // unannounced modules are skipped.
    for (int m = 0; m < ModuleCount; ++m) {
        const ModuleConfig& mc = config.modules[std::size_t(m)];
        if ((m == target || (target == AllModules && mc.announced)) &&
            variantMaxSteps(mc.variant) != r.sequence->maxSteps())
            return Failure{QStringLiteral("die Sequenz ist für %1, Modul %2 ist %3")
                               .arg(variantName(r.sequence->variant()))
                               .arg(m)
                               .arg(variantName(mc.variant))};
    }
    return r;
}

} // namespace bridge
