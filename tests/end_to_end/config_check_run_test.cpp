// Mistakes in tavomotion.ini, each told in one line on standard error before
// the watching starts, by a run and by --check-config alike.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/private_mount.h"
#include "support/program_runner.h"
#include "support/scratch_directory.h"

namespace {

using testing_support::privateMount;
using testing_support::ProgramRun;
using testing_support::RunConditions;
using testing_support::runProgram;
using testing_support::ScratchDirectory;

struct Mistake {
    const char* kind;
    std::string configFile;
    std::string line;  // what standard error says, whole
    bool readOnlyPictures = false;
};

const std::vector<std::string> shortScene = {"0",         "--source", "synthetic:7", "--fast", "--headless",
                                             "--run-for", "4"};

std::vector<std::string> checking(std::vector<std::string> arguments) {
    arguments.push_back("--check-config");
    return arguments;
}

int linesOf(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

TEST(ConfigCheckRun, EachMistakeIsOneLineOnStandardErrorAndFailsTheCheck) {
    const std::vector<Mistake> mistakes = {
        {"misspelt key", "IMAGES_SAVE_DIRECTROY pics\n",
         "tavomotion: tavomotion.ini line 1: unknown key IMAGES_SAVE_DIRECTROY is ignored; did you mean "
         "IMAGES_SAVE_DIRECTORY?\n"},
        {"key in small letters", "# where\nevery_vehicle\n",
         "tavomotion: tavomotion.ini line 2: unknown key every_vehicle is ignored; did you mean "
         "EVERY_VEHICLE?\n"},
        {"not a number", "IMAGES_SAVE_DIRECTORY pics\nIMAGES_NUMBER_TO_SAVE ten\n",
         "tavomotion: tavomotion.ini line 2: IMAGES_NUMBER_TO_SAVE needs a whole number, not 'ten'; it is "
         "not "
         "applied\n"},
        {"blank in the directory", "IMAGES_SAVE_DIRECTORY pics and more\n",
         "tavomotion: tavomotion.ini line 1: IMAGES_SAVE_DIRECTORY takes one word: 'pics and more' is read "
         "as "
         "'pics' (a directory with a blank in its name cannot be used)\n"},
        {"missing directory", "IMAGES_SAVE_DIRECTORY elsewhere # not made\n",
         "tavomotion: no picture can be saved: the save directory 'elsewhere': it does not exist\n"},
        {"read-only directory", "IMAGES_SAVE_DIRECTORY pics\n",
         "tavomotion: no picture can be saved: the save directory 'pics': no file can be created in it "
         "(Read-only file system)\n",
         true},
    };
    for (const Mistake& mistake : mistakes) {
        ScratchDirectory scratch;
        std::filesystem::create_directory(scratch.path() / "pics");
        scratch.write("tavomotion.ini", mistake.configFile);
        RunConditions conditions;
        if (mistake.readOnlyPictures) {
            const auto mount = privateMount("mount --bind pics pics\nmount -o remount,bind,ro pics");
            if (mount.wrapper.empty()) {
                ADD_FAILURE() << mistake.kind << " not tried: " << mount.unavailable;
                continue;
            }
            conditions.wrapper = mount.wrapper;
        }
        const ProgramRun check = runProgram(checking(shortScene), scratch.path(), conditions);
        EXPECT_EQ(check.exitStatus, 2) << mistake.kind;
        EXPECT_EQ(check.standardError, mistake.line) << mistake.kind;
        EXPECT_NE(check.standardOutput.find("\n1 mistake\n"), std::string::npos) << mistake.kind;

        const ProgramRun run = runProgram(shortScene, scratch.path(), conditions);
        EXPECT_EQ(run.exitStatus, 0) << mistake.kind << run.standardError;
        EXPECT_EQ(run.standardError.rfind(mistake.line, 0), 0u) << mistake.kind << run.standardError;
        // Standard output is the trace, as before, told before the watching starts.
        EXPECT_EQ(run.standardOutput.find("tavomotion"), std::string::npos) << mistake.kind;
        EXPECT_NE(run.standardOutput.find("winmain returning\n"), std::string::npos) << mistake.kind;
    }
}

TEST(ConfigCheckRun, AGoodConfigurationIsDescribedAndPasses) {
    ScratchDirectory scratch;
    std::filesystem::create_directory(scratch.path() / "pics");
    scratch.write("tavomotion.ini",
                  "# the gate\nDETECT_CARS_ONLY\nIMAGES_SAVE_DIRECTORY pics # kept a week\n"
                  "IMAGES_NUMBER_TO_SAVE 100 #ring\nPICTURE_LOG\n");
    scratch.write("pics/tavo_7.bmp", "");
    std::vector<std::string> arguments = shortScene;
    arguments.insert(arguments.end(), {"--every-vehicle", "--keep-free", "2G"});
    const ProgramRun check = runProgram(checking(arguments), scratch.path());
    EXPECT_EQ(check.exitStatus, 0) << check.standardError;
    EXPECT_EQ(check.standardError, "");
    const std::string pictures = (std::filesystem::canonical(scratch.path()) / "pics").string();
    EXPECT_EQ(check.standardOutput,
              "mode: cars only, every vehicle\n"
              "source: driver 0: synthetic:7, a recording replayed fast\n"
              "save directory: " +
                  pictures +
                  ", next picture tavo_8.bmp, a ring of tavo_0 to tavo_100\n"
                  "options: picture log, keep 2G free, run for 4 s\n"
                  "0 mistakes\n");
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "motionimage.pgm"));
    EXPECT_EQ(linesOf(check.standardOutput), 5);
}

TEST(ConfigCheckRun, ADriverWithoutASourceFailsTheCheck) {
    ScratchDirectory scratch;
    const ProgramRun check = runProgram({"7", "--check-config"}, scratch.path());
    EXPECT_EQ(check.exitStatus, 2);
    EXPECT_EQ(check.standardError,
              "tavomotion: driver 7 has no source: no camera found there and no --source given\n");
    EXPECT_NE(check.standardOutput.find("source: none\n"), std::string::npos);
}

TEST(ConfigCheckRun, ALiveCameraIsNamedWithoutItsPasswordAndNotConnected) {
    ScratchDirectory scratch;
    const ProgramRun check = runProgram(
        {"0", "--source", "rtsp://gate:s3cret@127.0.0.1:9/stream1", "--check-config"}, scratch.path());
    EXPECT_EQ(check.exitStatus, 0) << check.standardError;
    EXPECT_NE(
        check.standardOutput.find(
            "source: driver 0: rtsp://127.0.0.1:9/stream1, a live camera (not connected by this check)\n"),
        std::string::npos)
        << check.standardOutput;
    EXPECT_EQ(check.standardOutput.find("s3cret"), std::string::npos);
}

}  // namespace
