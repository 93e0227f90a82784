// What `-o` may name: never one of the command's inputs, never a FIFO, device or directory; a
// symlink is written through, a replaced file keeps its mode, and temporary files do not outlive
// the run, not even a killed one.
#include "HostTestSupport.h"

#include "Commands/RunScene.h"

#include <csignal>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace YurayuTest;

namespace
{
class OutputSafetyTest : public FHostTest
{
protected:
	void SetUp() override
	{
		FHostTest::SetUp();
		nlohmann::json Scene = MakeSmallScene();
		Scene["nodes"][0]["properties"]["LimitsDataAsset"] = "limits.json";
		WriteFile(Path("small.json"), SceneText(Scene));
		WriteFile(Path("limits.json"), R"({"SphericalLimitsData": [{"DrivingBoneName": "body", "Radius": 6}]})");
	}

	mode_t ModeOf(const std::string& Name) const
	{
		struct stat Info;
		EXPECT_EQ(::stat(Path(Name).c_str(), &Info), 0);
		return Info.st_mode & 07777;
	}
};
} // namespace

TEST_F(OutputSafetyTest, AnOutputThatIsAnInputOrNotARegularFileIsRefusedAndNothingChanges)
{
	ASSERT_EQ(::mkfifo(Path("pipe.png").c_str(), 0600), 0);
	WriteFile(Path("other.json"), "a result that another name shares");
	ASSERT_EQ(::link(Path("other.json").c_str(), Path("hardlink.json").c_str()), 0);
	const std::string Scene = ReadFile(Path("small.json"));
	WriteFile(Path("scene.png"), Scene);
	struct FCase
	{
		std::vector<std::string> Command;
		const char* Expected;
	};
	const FCase Cases[] = {
	    {{"simulate", "small.json", "-o", "small.json"}, "it is one of this command's inputs"},
	    {{"simulate", "small.json", "-o", "./limits.json"}, "it is one of this command's inputs"},
	    {{"draw", "scene.png", "-o", "scene.png"}, "it is one of this command's inputs"},
	    {{"simulate", "small.json", "-o", "pipe.png"}, "it is a FIFO, not a regular file"},
	    {{"draw", "small.json", "-o", "pipe.png"}, "it is a FIFO, not a regular file"},
	    {{"simulate", "small.json", "-o", "hardlink.json"}, "it has 2 hard links"},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Command[3]);
		const FRunResult Run = this->Run(Case.Command);
		EXPECT_EQ(Run.ExitCode, 1) << Run.Err;
		EXPECT_NE(Run.Err.find(Case.Command[3] + ": cannot write the file: " + Case.Expected), std::string::npos) << Run.Err;
	}
	EXPECT_EQ(ReadFile(Path("small.json")), Scene);
	EXPECT_EQ(ReadFile(Path("scene.png")), Scene);
	EXPECT_EQ(ReadFile(Path("hardlink.json")), "a result that another name shares");
	EXPECT_EQ(ListFiles(Directory),
	          (std::vector<std::string>{"hardlink.json", "limits.json", "other.json", "pipe.png", "scene.png", "small.json"}));
}

TEST_F(OutputSafetyTest, ASymlinkIsWrittenThroughAndAReplacedFileKeepsItsMode)
{
	WriteFile(Path("target.json"), "old");
	ASSERT_EQ(::chmod(Path("target.json").c_str(), 0640), 0);
	std::filesystem::create_symlink("target.json", Path("link.json"));

	const FRunResult Run = this->Run({"simulate", "small.json", "-o", "link.json"});
	ASSERT_EQ(Run.ExitCode, 0) << Run.Err;
	EXPECT_TRUE(std::filesystem::is_symlink(Path("link.json")));
	EXPECT_NE(ReadFile(Path("target.json")), "old");
	EXPECT_EQ(ModeOf("target.json"), 0640u);
	EXPECT_EQ(ListFiles(Directory), (std::vector<std::string>{"limits.json", "link.json", "small.json", "target.json"}));
}

TEST_F(OutputSafetyTest, TheStreamedResultIsTheSameTextAsTheWholeOne)
{
	// simulate writes its result frame by frame; SimulateScene builds it whole. Both must give the
	// same bytes (here with repeats, so that frame numbers run past the frame list).
	nlohmann::json Scene = MakeSmallScene();
	Scene["repeat"] = 3;
	WriteFile(Path("repeat.json"), SceneText(Scene));
	ASSERT_EQ(this->Run({"simulate", "repeat.json", "-o", "streamed.json"}).ExitCode, 0);
	Yurayu::FScene Loaded = Yurayu::LoadScene(Path("repeat.json").string());
	EXPECT_EQ(ReadFile(Path("streamed.json")), Yurayu::DumpJson(Yurayu::SimulateScene(Loaded, "repeat.json"), false));
}

TEST_F(OutputSafetyTest, AResultLargerThanTheLimitIsRefusedAtItsFirstFrame)
{
	// Seven million frames of the small scene's result are tens of gigabytes: refused once the
	// first frame shows the size, instead of filling the disk for an hour. An existing file stays.
	nlohmann::json Scene = MakeSmallScene();
	Scene["repeat"] = 1000000;
	WriteFile(Path("long.json"), SceneText(Scene));
	WriteFile(Path("previous.json"), "previous result");
	const std::vector<std::string> Before = ListFiles(Directory);
	const FRunResult Run = this->Run({"simulate", "long.json", "-o", "previous.json"});
	EXPECT_EQ(Run.ExitCode, 1);
	EXPECT_NE(Run.Err.find("long.json:" + std::to_string(LineContaining(SceneText(Scene), "\"repeat\"")) +
	                       ": at /repeat: the result of 7000000 frames would be about "),
	          std::string::npos)
	    << Run.Err;
	EXPECT_NE(Run.Err.find("bytes, more than the limit of 8589934592 for a result file"), std::string::npos) << Run.Err;
	EXPECT_EQ(ReadFile(Path("previous.json")), "previous result");
	EXPECT_EQ(ListFiles(Directory), Before) << "no temporary file is left";
}

TEST_F(OutputSafetyTest, TemporaryFilesOfAKilledRunAreRemoved)
{
	// A run stopped by SIGTERM removes its temporary file itself; one left by a process that no
	// longer exists (killed outright) is removed by the next run writing the same output.
	const std::string Stale = ".out.json.tmp-999999999-12345";
	WriteFile(Path(Stale), "left by a killed run");
	nlohmann::json Long = MakeSmallScene();
	Long["repeat"] = 200000;
	WriteFile(Path("long.json"), SceneText(Long));

	const pid_t Child = ::fork();
	if (Child == 0)
	{
		const int Null = ::open("/dev/null", O_WRONLY);
		::dup2(Null, STDOUT_FILENO);
		::dup2(Null, STDERR_FILENO);
		if (::chdir(Directory.c_str()) != 0)
		{
			::_exit(127);
		}
		::execl(YURAYU_EXECUTABLE, YURAYU_EXECUTABLE, "simulate", "long.json", "-o", "out.json", static_cast<char*>(nullptr));
		::_exit(127);
	}
	// Wait until the run has started writing, then stop it.
	bool bWriting = false;
	for (int Attempt = 0; Attempt < 2000 && !bWriting; ++Attempt)
	{
		for (const std::string& Name : ListFiles(Directory))
		{
			bWriting = bWriting || (Name.rfind(".out.json.tmp-", 0) == 0 && Name != Stale);
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	}
	ASSERT_TRUE(bWriting);
	::kill(Child, SIGTERM);
	int Status = 0;
	::waitpid(Child, &Status, 0);
	EXPECT_TRUE(WIFSIGNALED(Status) && WTERMSIG(Status) == SIGTERM);
	EXPECT_EQ(ListFiles(Directory), (std::vector<std::string>{"limits.json", "long.json", "small.json"}));
}
