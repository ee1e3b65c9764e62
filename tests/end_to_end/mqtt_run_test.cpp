// The program with --mqtt against a real mosquitto on 127.0.0.1: what a run
// of the road scene sends, what the broker keeps after it, Home Assistant's
// discovery, a broker that is not there, and the settings refused at start.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <thread>

#include "app/picture_log.h"
#include "support/fault_scene.h"
#include "support/http_client.h"
#include "support/json_value.h"
#include "support/mqtt_broker.h"
#include "support/program_runner.h"
#include "support/scratch_directory.h"

namespace {

using namespace testing_support;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::vector<std::string> sceneWith(const std::vector<std::string>& more) {
    std::vector<std::string> arguments = {"0",          "--source",  "synthetic:7", "--fast",
                                          "--headless", "--run-for", "60"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

std::string afterFirstLine(const std::string& text) { return text.substr(text.find('\n') + 1); }

std::vector<std::vector<std::string>> logLines(const fs::path& log) {
    std::ifstream file(log);
    std::vector<std::vector<std::string>> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(app::csvFields(line));
    return lines;
}

// A JSON member as the log writes it: strings as they are, numbers as
// written, null as an empty field.
std::string asLogField(const JsonValue& value) {
    return value.kind == JsonValue::Kind::null ? "" : value.text;
}

std::string jpegSize(const std::string& jpeg) {
    const std::size_t frame = jpeg.find("\xFF\xC0");
    if (frame == std::string::npos || frame + 9 > jpeg.size()) return "";
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(jpeg[frame + at]); };
    return std::to_string(byte(7) * 256 + byte(8)) + "x" + std::to_string(byte(5) * 256 + byte(6));
}

std::vector<std::string> payloadsOf(const std::vector<ReceivedMessage>& messages) {
    std::vector<std::string> payloads;
    for (const ReceivedMessage& message : messages) payloads.push_back(message.payload);
    return payloads;
}

// Whether every member on the path a Home Assistant sensor's value template
// reads is in `message`.
bool templateReads(const std::string& valueTemplate, const JsonValue& message) {
    const std::string start = "value_json.";
    const std::size_t from = valueTemplate.find(start);
    if (from == std::string::npos) return false;
    const std::size_t end = valueTemplate.find_first_of(" |}", from);
    std::string path = valueTemplate.substr(from + start.size(), end - from - start.size()) + ".";
    const JsonValue* member = &message;
    for (std::size_t dot = path.find('.'); dot != std::string::npos; dot = path.find('.')) {
        const auto found = member->members.find(path.substr(0, dot));
        if (found == member->members.end()) return false;
        member = &found->second;
        path.erase(0, dot + 1);
    }
    return true;
}

// Home Assistant's configurations among `retained`, parsed, each sensor's
// template checked against the newest message of its topic.
std::map<std::string, JsonValue> discoveryConfigs(const std::vector<ReceivedMessage>& retained,
                                                  MqttListener& live) {
    std::map<std::string, JsonValue> configs;
    for (const ReceivedMessage& message : retained) {
        if (message.topic.rfind("homeassistant/", 0) != 0) continue;
        EXPECT_TRUE(message.retained);
        const std::optional<JsonValue> config = parseJson(message.payload);
        if (!config) {
            ADD_FAILURE() << message.payload;
            continue;
        }
        EXPECT_EQ((*config)["availability_topic"].text, "tavomotion/gate/available");
        EXPECT_EQ((*config)["device"]["identifiers"].items.at(0).text, "tavomotion_gate");
        EXPECT_EQ((*config)["unique_id"].text.rfind("tavomotion_gate_", 0), 0u);
        configs[message.topic] = *config;
        if (message.topic.rfind("homeassistant/sensor/", 0) != 0) continue;
        const std::string read = (*config)["state_topic"].text;
        const auto sent = live.messagesOn(read);
        EXPECT_FALSE(sent.empty()) << read;
        if (sent.empty()) continue;
        const std::optional<JsonValue> newest = parseJson(sent.back().payload);
        EXPECT_TRUE(newest && templateReads((*config)["value_template"].text, *newest))
            << message.topic << " " << (*config)["value_template"].text << " in " << sent.back().payload;
    }
    return configs;
}

// The every-vehicle mode's survey: a vehicle message per line of the
// vehicle log (none per picture), a counts message per line of the counts,
// the newest interval so far, and the survey's sensors for Home Assistant.
TEST(MqttRun, TheSurveysRecordsAreWhatTheBrokerGets) {
    ScratchDirectory scratch;
    const fs::path camera = preparedCamera(scratch.path() / "gate");
    // The built-in scene's road, so that speeds and v85 are measured.
    std::ofstream(camera / "tavomotion.ini", std::ios::app)
        << "COUNT_MINUTES 1\nROAD_POINT 25,120,-3,12\nROAD_POINT 275,120,3,12\n"
           "ROAD_POINT 75,24,-3,20\nROAD_POINT 225,24,3,20\n";
    MqttBroker broker(scratch.path().string());
    MqttListener live(broker.port(), "#");
    std::vector<std::string> arguments =
        sceneWith({"--every-vehicle", "--mqtt", broker.url(), "--camera-name", "gate", "--mqtt-discovery"});
    arguments[6] = "150";  // --run-for: intervals closed before the last
    const ProgramRun run = runProgram(arguments, camera);
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    const auto expectSame = [&](const std::string& file, const std::string& topic) {
        const auto log = logLines(camera / "pictures" / file);
        const auto messages = live.messagesOn("tavomotion/gate/" + topic);
        ASSERT_GE(log.size(), 2u) << file;
        ASSERT_EQ(messages.size(), log.size() - 1) << topic;
        for (std::size_t i = 0; i < messages.size(); ++i) {
            const std::optional<JsonValue> message = parseJson(messages[i].payload);
            ASSERT_TRUE(message) << messages[i].payload;
            for (std::size_t column = 0; column < log[0].size(); ++column)
                EXPECT_EQ(asLogField((*message)[log[0][column]]), log[i + 1][column])
                    << topic << " " << log[0][column];
        }
    };
    expectSame("tavomotion-vehicles.csv", "vehicle");
    expectSame("tavomotion-counts.csv", "counts");
    const auto vehicles = live.messagesOn("tavomotion/gate/vehicle");
    ASSERT_FALSE(vehicles.empty());
    EXPECT_EQ((*parseJson(vehicles.front().payload))["vehicle"].kind, JsonValue::Kind::number);
    EXPECT_EQ((*parseJson(vehicles.front().payload))["mode"].text, "every");
    // The status on a change of state, not of the running figures the state shows.
    const auto statuses = live.messagesOn("tavomotion/gate/status");
    EXPECT_GE(statuses.size(), 2u);
    EXPECT_LE(statuses.size(), 6u);
    // Headless, the running figures are kept for MQTT's sake alone.
    const std::optional<JsonValue> lastStatus = parseJson(statuses.back().payload);
    ASSERT_TRUE(lastStatus) << statuses.back().payload;
    EXPECT_EQ((*lastStatus)["state"].text.rfind("every vehicle: ", 0), 0u) << (*lastStatus)["state"].text;

    // The last interval as its vehicles made it, and as it was closed.
    const auto intervals = live.messagesOn("tavomotion/gate/interval");
    ASSERT_FALSE(intervals.empty());
    EXPECT_GT(intervals.size(), vehicles.size());  // once a vehicle, once a closed interval
    const std::optional<JsonValue> last = parseJson(intervals.back().payload);
    ASSERT_TRUE(last) << intervals.back().payload;
    EXPECT_EQ((*last)["start"].text, "120.000");
    EXPECT_EQ((*last)["end"].text, "180.000");
    std::map<std::string, int> expected;
    for (const ReceivedMessage& message : vehicles) {
        const JsonValue vehicle = *parseJson(message.payload);
        if (std::stod(vehicle["entered"].text) >= 120 && vehicle["class"].text != "pedestrian")
            ++expected[vehicle["direction"].text];
    }
    const auto counts = live.messagesOn("tavomotion/gate/counts");
    ASSERT_FALSE((*last)["directions"].members.empty()) << intervals.back().payload;
    for (const auto& [direction, figures] : (*last)["directions"].members) {
        EXPECT_EQ(figures["all"].text, std::to_string(expected[direction])) << direction;
        bool closed = false;
        for (const ReceivedMessage& message : counts) {
            const JsonValue line = *parseJson(message.payload);
            if (line["start"].text != "120.000" || line["direction"].text != direction) continue;
            closed = true;
            EXPECT_EQ(figures["all"].text, line["all"].text) << direction;
            EXPECT_EQ(figures["v85_kmh"].kind, JsonValue::Kind::number) << direction;
            EXPECT_EQ(figures["v85_kmh"].text, line["v85_kmh"].text) << direction;
        }
        EXPECT_TRUE(closed) << direction;
    }

    // Home Assistant: the last speed, and a direction's vehicles and v85 once it is seen.
    MqttListener later(broker.port(), "homeassistant/#");
    ASSERT_TRUE(later.waitFor(
        [](const ReceivedMessage& m) { return m.topic.find("/last_speed/") != std::string::npos; }, 5s));
    const auto configs = discoveryConfigs(later.messages(), live);
    std::set<std::string> directionSensors;
    for (const auto& [topic, config] : configs) {
        if (config["state_topic"].text == "tavomotion/gate/interval") directionSensors.insert(topic);
    }
    std::set<std::string> wanted;
    for (const auto& [direction, figures] : (*last)["directions"].members) {
        for (const std::string figure : {"vehicles_", "v85_"})
            wanted.insert("homeassistant/sensor/tavomotion_gate/" + figure + direction + "/config");
    }
    EXPECT_EQ(directionSensors, wanted);
    EXPECT_EQ(configs.size(), 6 + 1 + wanted.size());
    EXPECT_EQ(
        configs.at("homeassistant/sensor/tavomotion_gate/last_speed/config")["unit_of_measurement"].text,
        "km/h");
}

TEST(MqttRun, ARunOfTheSceneArrivesAtTheBrokerAndStaysThere) {
    ScratchDirectory scratch;
    const fs::path camera = preparedCamera(scratch.path() / "gate");
    MqttBroker broker(scratch.path().string());
    MqttListener live(broker.port(), "#");
    // Home Assistant coming online during the run asks for the discovery again.
    std::thread homeAssistant([&] {
        if (live.waitFor([](const ReceivedMessage& m) { return m.payload == "online"; }, 20s))
            live.publish("homeassistant/status", "online");
    });
    const ProgramRun run = runProgram(
        sceneWith({"--picture-log", "--mqtt", broker.url(), "--camera-name", "gate", "--mqtt-discovery"}),
        camera);
    homeAssistant.join();
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_NE(run.standardError.find("MQTT connected to 127.0.0.1:" + std::to_string(broker.port())),
              std::string::npos);

    EXPECT_EQ(payloadsOf(live.messagesOn("tavomotion/gate/available")),
              (std::vector<std::string>{"online", "offline"}));
    // One vehicle message per line of the picture log, in its order, with its fields.
    const auto log = logLines(camera / "pictures" / "tavomotion-pictures.csv");
    const auto vehicles = live.messagesOn("tavomotion/gate/vehicle");
    ASSERT_GE(log.size(), 3u);
    ASSERT_EQ(vehicles.size(), log.size() - 1);
    for (std::size_t i = 0; i < vehicles.size(); ++i) {
        const std::optional<JsonValue> vehicle = parseJson(vehicles[i].payload);
        ASSERT_TRUE(vehicle) << vehicles[i].payload;
        EXPECT_EQ((*vehicle)["camera"].text, "gate");
        EXPECT_EQ(vehicle->members.size(), log[0].size() + 1);
        for (std::size_t column = 0; column < log[0].size(); ++column)
            EXPECT_EQ(asLogField((*vehicle)[log[0][column]]), log[i + 1][column]) << log[0][column];
        EXPECT_EQ((*vehicle)["number"].kind, JsonValue::Kind::number);
    }

    // What a client that comes later is given: the retained state of the camera.
    MqttListener later(broker.port(), "#");
    ASSERT_TRUE(
        later.waitFor([](const ReceivedMessage& m) { return m.topic == "tavomotion/gate/picture"; }, 5s));
    const auto retained = later.messages();
    const auto find = [&](const std::string& topic) {
        for (const ReceivedMessage& message : retained) {
            if (message.topic == topic) return message;
        }
        return ReceivedMessage{};
    };
    EXPECT_EQ(find("tavomotion/gate/available").payload, "offline");
    EXPECT_TRUE(find("tavomotion/gate/available").retained);
    const ReceivedMessage picture = find("tavomotion/gate/picture");
    EXPECT_TRUE(picture.retained);
    EXPECT_EQ(picture.payload.substr(0, 3), "\xFF\xD8\xFF");
    EXPECT_EQ(jpegSize(picture.payload), "320x240");
    const std::optional<JsonValue> status = parseJson(find("tavomotion/gate/status").payload);
    ASSERT_TRUE(status);
    EXPECT_EQ((*status)["picturesSaved"].text, std::to_string(vehicles.size()));
    EXPECT_EQ((*status)["lastPicture"].text, "tavo_" + log.back()[0] + ".bmp");
    EXPECT_EQ((*status)["messagesDropped"].text, "0");
    EXPECT_TRUE(live.messagesOn("tavomotion/gate/counts").empty());

    // Home Assistant: a device of five sensors and an image, told again when
    // its birth message comes in time (under the sanitizers the run may end
    // before it is heard).
    const auto configs = discoveryConfigs(retained, live);
    EXPECT_EQ(configs.size(), 6u);
    EXPECT_EQ(configs.count("homeassistant/image/tavomotion_gate/picture/config"), 1u);
    for (const auto& [topic, config] : configs) {
        EXPECT_GE(live.messagesOn(topic).size(), 1u) << topic;
        EXPECT_LE(live.messagesOn(topic).size(), 2u) << topic;
        const std::string read = config["image_topic"].text + config["state_topic"].text;
        EXPECT_EQ(read.rfind("tavomotion/gate/", 0), 0u) << topic;
    }
}

TEST(MqttRun, ABrokerThatIsNotThereChangesNothingOfTheRun) {
    ScratchDirectory scratch;
    const fs::path plain = preparedCamera(scratch.path() / "plain");
    const fs::path away = preparedCamera(scratch.path() / "away");
    const ProgramRun reference = runProgram(sceneWith({}), plain);
    const ProgramRun run =
        runProgram(sceneWith({"--mqtt", "mqtt://127.0.0.1:" + std::to_string(freePort())}), away);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(afterFirstLine(run.standardOutput), afterFirstLine(reference.standardOutput));
    EXPECT_EQ(linesStartingWith(run.standardError, "tavomotion: MQTT broker 127.0.0.1:"), 1)
        << run.standardError;
    EXPECT_NE(run.standardError.find("Connection refused"), std::string::npos);
    const auto pictures = namesIn(plain / "pictures");
    ASSERT_FALSE(pictures.empty());
    EXPECT_EQ(namesIn(away / "pictures"), pictures);
    for (const std::string& name : pictures)
        EXPECT_EQ(fileContent(away / "pictures" / name), fileContent(plain / "pictures" / name)) << name;
}

// The broker stopped for 3 s in the middle of a run and started again:
// every picture's message still arrives, in order, and the run is that of a
// run without MQTT. (bench/mqtt_outage.sh does the same for 30 s.)
TEST(MqttRun, ABrokerAwayAndBackLosesNothingAndPausesNothing) {
    ScratchDirectory scratch;
    const std::string directory = scratch.path().string();
    // The broker keeps the listener's session over its restart.
    const std::string persistence = "persistence true\npersistence_location " + directory + "/\n";
    auto broker = std::make_unique<MqttBroker>(directory, persistence);
    const int port = broker->port();
    MqttListener live(port, "tavomotion/gate/vehicle", "tavo-test-listener");
    std::vector<std::string> arguments = sceneWith({"--picture-log"});
    arguments[6] = "600";  // --run-for: long enough to outlast the outage
    const fs::path plain = preparedCamera(scratch.path() / "plain");
    const ProgramRun reference = runProgram(arguments, plain);

    std::thread outage([&] {
        live.waitFor(
            [](const ReceivedMessage& m) { return m.payload.find("\"number\":3,") != std::string::npos; },
            30s);
        broker.reset();
        std::this_thread::sleep_for(3s);
        broker = std::make_unique<MqttBroker>(directory, persistence, port);
    });
    const fs::path camera = preparedCamera(scratch.path() / "gate");
    arguments.insert(arguments.end(),
                     {"--mqtt", "mqtt://127.0.0.1:" + std::to_string(port), "--camera-name", "gate"});
    const ProgramRun run = runProgram(arguments, camera);
    outage.join();
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    ASSERT_EQ(linesStartingWith(run.standardError, "tavomotion: MQTT connected"), 2)
        << "the run must outlast the outage: " << run.standardError;
    EXPECT_EQ(afterFirstLine(run.standardOutput), afterFirstLine(reference.standardOutput));
    EXPECT_EQ(namesIn(camera / "pictures"), namesIn(plain / "pictures"));
    for (const std::string& name : namesIn(plain / "pictures")) {
        if (fs::path(name).extension() != ".bmp") continue;  // the log's times are the run's
        EXPECT_EQ(fileContent(camera / "pictures" / name), fileContent(plain / "pictures" / name)) << name;
    }

    const auto log = logLines(camera / "pictures" / "tavomotion-pictures.csv");
    ASSERT_GE(log.size(), 10u);
    ASSERT_TRUE(live.waitFor(
        [&](const ReceivedMessage& m) {
            return m.payload.find("\"number\":" + log.back()[0] + ",") != std::string::npos;
        },
        10s));
    // QoS 1: what was on its way when the broker stopped may come twice, never out of order.
    std::vector<std::string> numbers;
    for (const ReceivedMessage& message : live.messagesOn("tavomotion/gate/vehicle")) {
        const std::string number = (*parseJson(message.payload))["number"].text;
        if (std::find(numbers.begin(), numbers.end(), number) == numbers.end()) numbers.push_back(number);
    }
    std::vector<std::string> logged;
    for (std::size_t i = 1; i < log.size(); ++i) logged.push_back(log[i][0]);
    EXPECT_EQ(numbers, logged);
}

TEST(MqttRun, AKilledProgramGoesOfflineByItsLastWill) {
    ScratchDirectory scratch;
    MqttBroker broker(scratch.path().string());
    MqttListener live(broker.port(), "tavomotion/#");
    RunConditions killed;
    killed.stopAfterSeconds = 3;
    killed.stopSignal = SIGKILL;
    const ProgramRun run = runProgram({"0", "--source", "synthetic:7", "--headless", "--run-for", "30",
                                       "--mqtt", broker.url(), "--camera-name", "gate"},
                                      preparedCamera(scratch.path() / "gate"), killed);
    EXPECT_EQ(run.signal, SIGKILL);
    EXPECT_TRUE(live.waitFor([](const ReceivedMessage& m) { return m.payload == "offline"; }, 5s));
    EXPECT_EQ(payloadsOf(live.messagesOn("tavomotion/gate/available")),
              (std::vector<std::string>{"online", "offline"}));
}

TEST(MqttRun, AWrongPasswordIsSaidOnceAndTheWatchingGoesOn) {
    ScratchDirectory scratch;
    const std::string passwords = (scratch.path() / "passwords").string();
    ASSERT_EQ(std::system(("mosquitto_passwd -c -b " + passwords + " camera secret").c_str()), 0);
    MqttBroker broker(scratch.path().string(), "allow_anonymous false\npassword_file " + passwords + "\n");
    for (const auto& [name, line] :
         {std::pair{"wrong.auth", "camera:guess\n"}, {"right.auth", "camera:secret\n"}}) {
        scratch.write(name, line);
        ::chmod(name, 0600);
    }
    // At real speed, so the program tries more than once before it ends.
    const ProgramRun refused =
        runProgram({"0", "--source", "synthetic:7", "--headless", "--run-for", "4", "--mqtt", broker.url(),
                    "--mqtt-auth", (scratch.path() / "wrong.auth").string()},
                   preparedCamera(scratch.path() / "refused"));
    EXPECT_EQ(refused.exitStatus, 0);
    EXPECT_NE(refused.standardOutput.find("winmain returning"), std::string::npos);
    EXPECT_EQ(linesStartingWith(refused.standardError, "tavomotion: MQTT"), 1) << refused.standardError;
    EXPECT_NE(refused.standardError.find("refused the connection: Connection Refused: not authorised"),
              std::string::npos)
        << refused.standardError;
    const ProgramRun accepted = runProgram(
        sceneWith({"--mqtt", broker.url(), "--mqtt-auth", (scratch.path() / "right.auth").string()}),
        preparedCamera(scratch.path() / "accepted"));
    EXPECT_NE(accepted.standardError.find("MQTT connected"), std::string::npos) << accepted.standardError;
}

// A certificate authority, and a broker certificate for 127.0.0.1 it signed, in `directory`.
bool makeCertificates(const fs::path& directory) {
    const std::string script =
        "cd '" + directory.string() +
        "' && openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=tavo-test-ca -keyout ca.key -out "
        "ca.pem"
        " && openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=another-ca -keyout other.key -out "
        "other.pem"
        " && openssl req -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -keyout broker.key -out broker.csr"
        " && printf 'subjectAltName=IP:127.0.0.1\\n' > names.cnf"
        " && openssl x509 -req -days 2 -in broker.csr -CA ca.pem -CAkey ca.key -CAcreateserial -extfile "
        "names.cnf"
        " -out broker.pem";
    return std::system(("(" + script + ") >/dev/null 2>&1").c_str()) == 0;
}

TEST(MqttRun, TlsTrustsTheGivenAuthorityOnly) {
    ScratchDirectory scratch;
    ASSERT_TRUE(makeCertificates(scratch.path()));
    const std::string d = scratch.path().string() + "/";
    MqttBroker broker(d,
                      "cafile " + d + "ca.pem\ncertfile " + d + "broker.pem\nkeyfile " + d + "broker.key\n");
    const std::string url = "mqtts://127.0.0.1:" + std::to_string(broker.port());
    const ProgramRun trusted = runProgram(sceneWith({"--mqtt", url, "--mqtt-ca", d + "ca.pem"}),
                                          preparedCamera(scratch.path() / "trusted"));
    EXPECT_NE(trusted.standardError.find("MQTT connected"), std::string::npos) << trusted.standardError;
    const ProgramRun other = runProgram(sceneWith({"--mqtt", url, "--mqtt-ca", d + "other.pem"}),
                                        preparedCamera(scratch.path() / "other"));
    EXPECT_EQ(other.exitStatus, 0);
    EXPECT_EQ(linesStartingWith(other.standardError, "tavomotion: MQTT"), 1) << other.standardError;
    EXPECT_NE(other.standardError.find("certificate verify failed"), std::string::npos)
        << other.standardError;
}

TEST(MqttRun, BadSettingsAreUsageErrors) {
    ScratchDirectory scratch;
    scratch.write("open.auth", "camera:secret\n");
    ::chmod("open.auth", 0644);
    scratch.write("good.auth", "camera:secret\n");
    ::chmod("good.auth", 0600);
    const std::string broker = "mqtt://127.0.0.1:1";
    for (const auto& [more, reason] : std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"--mqtt", "http://127.0.0.1"}, "needs mqtt://HOST[:PORT] or mqtts://HOST[:PORT]"},
             {{"--mqtt", "mqtt://camera:secret@127.0.0.1"}, "never goes in the URL"},
             {{"--mqtt", "mqtt://127.0.0.1:0"}, "from 1 to 65535"},
             {{"--mqtt", "mqtt://127.0.0.1/topic"}, "only HOST[:PORT]"},
             {{"--mqtt", broker, "--mqtt-auth", "open.auth"}, "may be read or written by others"},
             {{"--mqtt", broker, "--mqtt-auth", "missing.auth"}, "No such file"},
             {{"--mqtt", broker, "--mqtt-ca", "good.auth"}, "--mqtt-ca needs an mqtts:// broker"},
             {{"--mqtt", "mqtts://127.0.0.1", "--mqtt-ca", "missing.pem"}, "missing.pem: No such file"},
             {{"--mqtt", broker, "--camera-name", "gate 2"}, "--camera-name takes letters"},
             {{"--mqtt", broker, "--mqtt-prefix", "cameras/#"}, "--mqtt-prefix takes topic levels"}}) {
        const auto run = runProgram(sceneWith(more), scratch.path());
        EXPECT_EQ(run.exitStatus, 2) << reason;
        EXPECT_EQ(run.standardOutput, "") << reason;
        EXPECT_NE(run.standardError.find(reason), std::string::npos) << run.standardError;
    }
    // What only tavomotion.ini can complete is refused once it is read.
    scratch.write("tavomotion.ini", "CAMERA_NAME gate.north\n");
    for (const auto& [more, reason] : std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"--mqtt-auth", "good.auth"}, "need --mqtt (or the key MQTT)"},
             {{"--mqtt", broker}, "the camera name takes letters"}}) {
        const auto run = runProgram(sceneWith(more), scratch.path());
        EXPECT_EQ(run.exitStatus, 2) << reason;
        EXPECT_NE(run.standardOutput.find("camera name gate.north\n"), std::string::npos);
        EXPECT_NE(run.standardError.find(reason), std::string::npos) << run.standardError;
    }
}

}  // namespace
