// The web view's server through a real socket on 127.0.0.1: its routes, the
// requests it refuses, its authentication and its limits.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/mqtt_settings.h"
#include "app/web/frame_relay.h"
#include "app/web/status_board.h"
#include "app/web/web_routes.h"
#include "platform/http/http_server.h"
#include "platform/http/listen_address.h"
#include "support/http_client.h"
#include "support/scratch_directory.h"

namespace {

using namespace testing_support;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string secret = "secret words outside the save directory";

void writeFile(const fs::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

class WebServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        pictures = scratch.path() / "pictures";
        fs::create_directory(pictures);
        writeFile(pictures / "tavo_1.bmp", "BM first picture");
        writeFile(pictures / "tavo_2.jpg", "\xff\xd8 second picture");
        writeFile(scratch.path() / "secret.txt", secret);
        fs::create_symlink("../secret.txt", pictures / "tavo_3.bmp");
        fs::last_write_time(pictures / "tavo_1.bmp",
                            fs::file_time_type::clock::now() - std::chrono::hours(1));
        app::web::RunningFigures figures;
        figures.frameNumber = 42;
        figures.mode = "default";
        figures.source = app::web::shownSource("rtsp://user:pass@192.0.2.20/stream1");
        figures.lastPicture = "tavo_2.jpg";
        figures.saveDirectory = pictures.string();
        status.post(figures);
    }

    void start(std::optional<platform::http::Credentials> credentials = std::nullopt) {
        std::string failure;
        platform::http::ServerSettings settings;
        settings.listener =
            platform::http::openListener(*platform::http::parseListenAddress("0", failure), failure);
        port = std::stoi(platform::http::boundAddressText(settings.listener).substr(10));
        settings.credentials = std::move(credentials);
        settings.idleSeconds = 2;
        settings.requestSeconds = 2;
        server = platform::http::Server::start(std::move(settings), routes, failure);
        ASSERT_TRUE(server) << failure;
    }

    void TearDown() override {
        frames.stop();
        server.reset();
    }

    ScratchDirectory scratch;
    fs::path pictures;
    app::web::FrameRelay frames;
    app::web::StatusBoard status;
    std::function<platform::http::Reply(const platform::http::Request&)> routes =
        [this](const platform::http::Request& request) {
            return app::web::WebRoutes(frames, status)(request);
        };
    std::unique_ptr<platform::http::Server> server;
    int port = 0;
};

TEST_F(WebServerTest, EachRouteAnswersWithItsContent) {
    start();
    const std::string page = get(port, "/");
    EXPECT_EQ(statusOf(page), 200);
    EXPECT_NE(page.find("text/html"), std::string::npos);
    EXPECT_NE(bodyOf(page).find("<img id=\"live\" src=\"/stream.mjpg\""), std::string::npos);

    const std::string state = bodyOf(get(port, "/status.json"));
    EXPECT_NE(state.find("\"frame\":42,"), std::string::npos) << state;
    EXPECT_NE(state.find("\"mode\":\"default\""), std::string::npos);
    EXPECT_NE(state.find("\"source\":\"rtsp://192.0.2.20/stream1\""), std::string::npos);
    EXPECT_NE(state.find("\"lastPicture\":\"tavo_2.jpg\",\"lastPictureTime\":\"20"), std::string::npos);
    EXPECT_NE(state.find("\"eventLog\":false"), std::string::npos);

    const std::string list = bodyOf(get(port, "/pictures/"));
    EXPECT_LT(list.find("tavo_2.jpg"), list.find("tavo_1.bmp")) << list;
    EXPECT_EQ(list.find("tavo_3"), std::string::npos);

    const std::string picture = get(port, "/pictures/tavo_1.bmp");
    EXPECT_EQ(statusOf(picture), 200);
    EXPECT_NE(picture.find("image/bmp"), std::string::npos);
    EXPECT_EQ(bodyOf(picture), "BM first picture");
    EXPECT_EQ(bodyOf(get(port, "/pictures/tavo_2.jpg")), "\xff\xd8 second picture");

    EXPECT_EQ(statusOf(get(port, "/events.csv")), 404);
    const std::string log =
        "number,file,time,position,mode,window_difference,black_value,window_covered,"
        "full_size,outcome\n1,tavo_1.bmp,2026-12-10T02:12:36.101+00:00,14.345,any,1,0,,,saved\n";
    writeFile(pictures / "tavomotion-pictures.csv", log);
    EXPECT_EQ(bodyOf(get(port, "/events.csv")), log);
    const std::string state2 = bodyOf(get(port, "/status.json"));
    EXPECT_NE(state2.find("\"eventLog\":true"), std::string::npos);
    EXPECT_NE(state2.find("\"cameraName\":\"" + app::defaultCameraName() + "\""), std::string::npos)
        << state2;
    // A recording's picture is listed with where in it it was taken.
    const std::string logged = bodyOf(get(port, "/pictures/"));
    EXPECT_NE(logged.find("{\"name\":\"tavo_1.bmp\",\"time\":"), std::string::npos) << logged;
    EXPECT_NE(logged.find(",\"position\":14.345,\"bytes\":16}"), std::string::npos) << logged;
    const std::size_t unlogged = logged.find("tavo_2.jpg");
    EXPECT_EQ(logged.substr(unlogged, logged.find('}', unlogged) - unlogged).find("position"),
              std::string::npos);
}

TEST_F(WebServerTest, BadRequestsGetAWellFormedRefusalAndNothingOutside) {
    start();
    const std::string longPath(20000, 'a');
    for (const std::string& request : std::vector<std::string>{
             "GET /pictures/../secret.txt HTTP/1.1\r\nHost: x\r\n\r\n",
             "GET /pictures/%2e%2e/secret.txt HTTP/1.1\r\nHost: x\r\n\r\n",
             "GET /pictures/..%2fsecret.txt HTTP/1.1\r\nHost: x\r\n\r\n",
             "GET /pictures/tavo_3.bmp HTTP/1.1\r\nHost: x\r\n\r\n",
             "GET /pictures/tavo_1.bmp%00 HTTP/1.1\r\nHost: x\r\n\r\n",
             "GET /pictures/tavo_1234567890.bmp HTTP/1.1\r\nHost: x\r\n\r\n",
             "GET /../secret.txt HTTP/1.1\r\nHost: x\r\n\r\n", "GET //etc/passwd HTTP/1.1\r\nHost: x\r\n\r\n",
             "GET /" + longPath + " HTTP/1.1\r\nHost: x\r\n\r\n", "GET / HTTP/1.1\r\nno colon\r\n\r\n",
             "POST /status.json HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc"}) {
        const std::string answer = exchange(port, request);
        const int code = statusOf(answer);
        EXPECT_TRUE(code >= 400 && code < 500) << request.substr(0, 40) << " -> " << answer.substr(0, 60);
        EXPECT_EQ(answer.find(secret), std::string::npos);
    }
    EXPECT_EQ(statusOf(get(port, "/")), 200);
}

TEST_F(WebServerTest, BasicAuthenticationAdmitsOnlyTheRightPair) {
    start(platform::http::Credentials{"watcher", "s3cret:pass"});
    const std::string missing = get(port, "/status.json");
    EXPECT_EQ(statusOf(missing), 401);
    EXPECT_NE(missing.find("WWW-Authenticate: Basic realm=\"tavomotion\""), std::string::npos);
    EXPECT_EQ(statusOf(get(port, "/status.json", "d2F0Y2hlcjp3cm9uZw==" /* watcher:wrong */)), 401);
    EXPECT_EQ(statusOf(get(port, "/status.json", "b3RoZXI6czNjcmV0OnBhc3M=" /* other:s3cret:pass */)), 401);
    EXPECT_EQ(
        statusOf(get(port, "/pictures/tavo_1.bmp", "d2F0Y2hlcjpzM2NyZXQ6cGFzcw==" /* watcher:s3cret:pass */)),
        200);
}

TEST_F(WebServerTest, StreamsGetEveryFrameOnceWhileAStalledClientHoldsNobodyUp) {
    start();
    platform::Canvas canvas(64, 48, platform::white);
    // A client that asks for the stream and never reads it.
    const int stalled = sendAndStall(port, "GET /stream.mjpg HTTP/1.1\r\nHost: x\r\n\r\n");
    std::atomic<bool> watching{true};
    std::thread loop([&] {
        std::int64_t now = 0;
        while (watching) {
            canvas.fill({0, 0, 64, 48},
                        platform::Rgb{static_cast<std::uint8_t>(now / 200'000'000 % 256), 0, 0});
            frames.offer(canvas, now += 50'000'000);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    const std::string stream = exchange(port, "GET /stream.mjpg HTTP/1.1\r\nHost: x\r\n\r\n", 10, 20000);
    watching = false;
    loop.join();
    EXPECT_EQ(statusOf(stream), 200);
    EXPECT_NE(stream.find("multipart/x-mixed-replace; boundary=tavoframe"), std::string::npos);
    std::size_t parts = 0;
    for (std::size_t at = stream.find("--tavoframe\r\nContent-Type: image/jpeg\r\nContent-Length: ");
         at != std::string::npos; at = stream.find("--tavoframe\r\n", at + 1)) {
        const std::size_t body = stream.find("\r\n\r\n", at) + 4;
        if (body + 2 < stream.size()) {
            EXPECT_EQ(stream.substr(body, 2), "\xff\xd8");
        }
        ++parts;
    }
    EXPECT_GE(parts, 3u);
    // The server stops with the stalled client still connected.
    frames.stop();
    server.reset();
    ::close(stalled);
}

// Sends `text` one byte every `pause` until the server closes the connection;
// the time that took.
Clock::duration trickleUntilClosed(int port, const std::string& text, std::chrono::milliseconds pause) {
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    ::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    const auto started = Clock::now();
    for (std::size_t i = 0; i < text.size() && ::send(socket, &text[i], 1, MSG_NOSIGNAL) == 1; ++i) {
        std::this_thread::sleep_for(pause);
        char byte = 0;
        if (::recv(socket, &byte, 1, MSG_DONTWAIT) == 0) break;
    }
    ::close(socket);
    return Clock::now() - started;
}

TEST_F(WebServerTest, ATrickledRequestIsCutOffAndTheConnectionLimitHolds) {
    start();
    const std::string endless = "GET /status.json HTTP/1.1\r\nHost: " + std::string(200, 'x');
    // Each byte well within the idle limit, the whole far beyond the request's.
    EXPECT_LT(trickleUntilClosed(port, endless, std::chrono::milliseconds(250)), std::chrono::seconds(6));

    std::vector<std::thread> silent;
    // Connections that began a request: the listener keeps back those that sent nothing.
    for (int i = 0; i < 16; ++i) silent.emplace_back([this] { exchange(port, "GET / HTTP/1.1\r\n", 1.5); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(statusOf(exchange(port, "GET / HTTP/1.1\r\nHost: x\r\n\r\n", 0.5)), 0);
    for (std::thread& client : silent) client.join();
    // Their slots come free as the server's threads notice them gone, which
    // on a busy machine takes a moment.
    int status = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (status != 200 && std::chrono::steady_clock::now() < until) {
        status = statusOf(get(port, "/status.json"));
        if (status != 200) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(status, 200);
}

TEST_F(WebServerTest, IdleConnectionsFromOneAddressLeaveTheOthersServed) {
    start();
    std::vector<int> idle;
    for (int i = 0; i < 32; ++i) idle.push_back(sendAndStall(port, i % 2 == 0 ? "" : "GET / HTTP/1.1\r\n"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto asked = Clock::now();
    const std::string answer = getFrom("127.0.0.2", port, "/status.json");
    EXPECT_LT(Clock::now() - asked, std::chrono::seconds(1));
    EXPECT_EQ(statusOf(answer), 200) << answer;
    // The first address keeps its own few connections, not the server's all.
    EXPECT_EQ(statusOf(exchange(port, "GET / HTTP/1.1\r\nHost: x\r\n\r\n", 0.5)), 0);
    for (const int socket : idle) ::close(socket);
}

TEST_F(WebServerTest, BytesThatAreNoRequestAreClosedAtOnceUnanswered) {
    start();
    for (const std::string& stranger :
         {std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11),
          std::string("SSH-2.0-OpenSSH_9.6\r\n"), std::string("hello"), std::string("get / HTTP/1.1\r\n")}) {
        const auto sent = Clock::now();
        const std::string answer = exchange(port, stranger, 5);
        EXPECT_LT(Clock::now() - sent, std::chrono::milliseconds(500)) << stranger;
        EXPECT_EQ(answer, "") << stranger;
    }
    // A request after blank lines, or one whose method is not yet complete, still is one.
    EXPECT_EQ(statusOf(exchange(port, "\r\nGET / HTTP/1.1\r\nHost: x\r\n\r\n")), 200);
    const int slow = sendAndStall(port, "GE");
    EXPECT_EQ(statusOf(exchangeOn(slow, "T / HTTP/1.1\r\nHost: x\r\n\r\n", 5, 0)), 200);
}

}  // namespace
