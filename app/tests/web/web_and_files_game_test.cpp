// The "HTTPDownloader", "TextFileWriter" and "FileOperation" libraries end
// to end: the real program, headless, runs a game made here against a local
// HTTP server whose port the game's URLs carry.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "testing/http_server/http_test_server.h"
#include "testing/test_game.h"

namespace {

namespace fs = std::filesystem;

TEST(WebAndFilesGame, FetchesWritesListsAndDeletes) {
    testsupport::ClearProxyEnvironment();
    testsupport::CHttpTestServer server;
    std::string error;
    ASSERT_TRUE(server.Start(false, error)) << error;
    testsupport::CTestGame game;
    ASSERT_TRUE(game.Ok());
    game.WriteSettings();
    const char* source = std::getenv("VELTORUN_SOURCE_DIR");
    std::ifstream file(fs::path(source ? source : ".") / "app/tests/web/web_and_files_game.vxa");
    ASSERT_TRUE(file.good());
    std::string script(std::istreambuf_iterator<char>(file), {});
    for (std::size_t at; (at = script.find("@PORT@")) != std::string::npos;)
        script.replace(at, 6, std::to_string(server.Port()));
    ASSERT_TRUE(game.WriteScript(script));

    std::map<std::string, std::string> environment = game.Environment();
    environment.insert_or_assign("VELTORUN_HEADLESS", std::string("1"));
    const testsupport::ProgramResult result = testsupport::RunHostProgram(
        testsupport::BuiltProgram("veltorun"), {game.GameHost()}, game.GameHost(), environment, 60);
    ASSERT_FALSE(result.timedOut) << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.err;

    const std::vector<std::string> boxes = result.Boxes();
    ASSERT_EQ(boxes.size(), 7u) << result.err;
    EXPECT_EQ(boxes[0], "GET fixed body");
    // Line feeds of a box come as the two characters "\n"; carriage returns stay.
    EXPECT_EQ(boxes[1].rfind("POST POST /echo/form?x=1 HTTP/1.1\r\\n", 0), 0u) << boxes[1];
    EXPECT_NE(boxes[1].find("Content-Type: application/x-www-form-urlencoded"), std::string::npos)
        << boxes[1];
    EXPECT_NE(boxes[1].find("User-Agent: Downloader"), std::string::npos) << boxes[1];
    EXPECT_EQ(boxes[1].substr(boxes[1].size() - 14), "name=velto&n=1") << boxes[1];
    EXPECT_EQ(boxes[2], "letters CN");
    EXPECT_EQ(boxes[3], "refused 0");
    EXPECT_EQ(boxes[4], "list f.txt");
    EXPECT_EQ(boxes[5], "tree deleted 1");
    EXPECT_EQ(boxes[6], "main関数の処理が終わりました");
    EXPECT_NE(result.err.find("[debug] refused a script path outside the game and save folders: ..\\..\\x"),
              std::string::npos)
        << result.err;

    std::ifstream out(game.GameHost("out.txt"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(out), {}), "one\r\ntwo\r\n");
    EXPECT_FALSE(fs::exists(game.GameHost("tree")));

    // Without the network module every request ends with an empty body and
    // one "[debug]" line; the rest of the game runs as before.
    environment.insert_or_assign("VELTORUN_NET_MODULE", game.Root().Host("missing-module.so"));
    const testsupport::ProgramResult missing = testsupport::RunHostProgram(
        testsupport::BuiltProgram("veltorun"), {game.GameHost()}, game.GameHost(), environment, 60);
    ASSERT_FALSE(missing.timedOut) << missing.err;
    EXPECT_EQ(missing.exitCode, 0) << missing.err;
    const std::vector<std::string> without = missing.Boxes();
    ASSERT_EQ(without.size(), 7u) << missing.err;
    EXPECT_EQ(without[0], "GET ");
    EXPECT_EQ(without[1], "POST ");
    EXPECT_EQ(without[5], "tree deleted 1");
    EXPECT_NE(missing.err.find("[debug] HTTPDownloader: no network module"), std::string::npos) << missing.err;
}

}  // namespace
