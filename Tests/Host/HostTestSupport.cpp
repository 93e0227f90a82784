/*
 * Runs the built program as a child process and supplies the scratch directories, files and scene
 * that host tests work with. The fixture prepares an empty directory before each test, and a run
 * started there returns the child's exit code and both output texts once it has ended. The file
 * helpers then let a test compare what was left in that directory. A global environment registered
 * here frees the drawing caches after the last test.
 */
#include "HostTestSupport.h"

#include "Draw/ContactSheet.h"
#include "Scene/JsonWriter.h"

#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace YurayuTest
{
namespace
{
// Reads until end of file (0) or an error (-1), so a descriptor that failed to open gives an empty
// text.
std::string ReadAll(int Descriptor)
{
	std::string Text;
	char Buffer[4096];
	ssize_t Count = 0;
	while ((Count = ::read(Descriptor, Buffer, sizeof(Buffer))) > 0)
	{
		Text.append(Buffer, static_cast<size_t>(Count));
	}
	return Text;
}
} // namespace

FRunResult RunYurayu(const std::vector<std::string>& Arguments, const std::filesystem::path& WorkingDirectory)
{
	// Standard output and error go to files, so that neither pipe can fill up and block the child.
	const std::filesystem::path OutPath = WorkingDirectory / ".stdout";
	const std::filesystem::path ErrPath = WorkingDirectory / ".stderr";
	const pid_t Child = ::fork();
	// The child must never return into the test program. Each path ends in execv or _exit, and
	// _exit skips the exit handlers and buffered output inherited from the parent. 127 reports
	// that the program could not be started.
	if (Child == 0)
	{
		const int Out = ::open(OutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
		const int Err = ::open(ErrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
		::dup2(Out, STDOUT_FILENO);
		::dup2(Err, STDERR_FILENO);
		// Changing directory comes after the opens, since a relative WorkingDirectory would make
		// OutPath and ErrPath resolve differently afterwards.
		if (::chdir(WorkingDirectory.c_str()) != 0)
		{
			::_exit(127);
		}
		std::vector<char*> Argv;
		// execv does no PATH search and runs after chdir, so a relative path would be looked up
		// from WorkingDirectory.
		std::string Program = YURAYU_EXECUTABLE;
		Argv.push_back(Program.data());
		// execv takes pointers to mutable characters, hence the copies. Copies must not be resized
		// once Argv points into it.
		std::vector<std::string> Copies = Arguments;
		for (std::string& Argument : Copies)
		{
			Argv.push_back(Argument.data());
		}
		Argv.push_back(nullptr);
		::execv(Program.c_str(), Argv.data());
		::_exit(127);
	}
	FRunResult Result;
	int Status = 0;
	::waitpid(Child, &Status, 0);
	// Death by a signal maps to 128 plus its number, as shells do: signal 11 gives 139, while a
	// normal exit with 2 stays 2.
	Result.ExitCode = WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
	const int Out = ::open(OutPath.c_str(), O_RDONLY);
	const int Err = ::open(ErrPath.c_str(), O_RDONLY);
	Result.Out = ReadAll(Out);
	Result.Err = ReadAll(Err);
	::close(Out);
	::close(Err);
	// Both files are removed so that ListFiles shows just what the run itself produced.
	std::filesystem::remove(OutPath);
	std::filesystem::remove(ErrPath);
	return Result;
}

// Binary mode keeps every byte for exact comparisons. A file that cannot be opened reads as an
// empty string.
std::string ReadFile(const std::filesystem::path& Path)
{
	std::ifstream Stream(Path, std::ios::binary);
	std::ostringstream Text;
	Text << Stream.rdbuf();
	return Text.str();
}

void WriteFile(const std::filesystem::path& Path, const std::string& Text)
{
	std::ofstream Stream(Path, std::ios::binary);
	Stream << Text;
}

// Directory iteration has no specified order, so the names are sorted to compare reliably.
// Subdirectories are listed by name but not entered.
std::vector<std::string> ListFiles(const std::filesystem::path& Directory)
{
	std::vector<std::string> Names;
	for (const auto& Entry : std::filesystem::directory_iterator(Directory))
	{
		Names.push_back(Entry.path().filename().string());
	}
	std::sort(Names.begin(), Names.end());
	return Names;
}

void FHostTest::SetUp()
{
	const ::testing::TestInfo* Info = ::testing::UnitTest::GetInstance()->current_test_info();
	std::string Name = std::string(Info->test_suite_name()) + "." + Info->name();
	for (char& C : Name)
	{
		// Parameterized test names contain '/', which would add directory levels. The cast matters
		// because isalnum is undefined for negative char values.
		C = std::isalnum(static_cast<unsigned char>(C)) || C == '.' ? C : '_';
	}
	Directory = std::filesystem::temp_directory_path() / ("yurayu-host-test-" + std::to_string(::getpid())) / Name;
	// The process id keeps concurrent test programs apart, but a failed test's directory stays on
	// disk and an id can come round again, so old contents are cleared first.
	std::filesystem::remove_all(Directory);
	std::filesystem::create_directories(Directory);
}

void FHostTest::TearDown()
{
	if (!HasFailure())
	{
		std::filesystem::remove_all(Directory);
	}
}

nlohmann::json MakeSmallScene()
{
	// Parents are positions in the skeleton array, so inserting a bone means renumbering those
	// after it. The rotation pair 0.0871557, 0.9961947 is the sine and cosine of 5 degrees, a
	// 10-degree turn as a quaternion.
	return nlohmann::json::parse(R"({
  "name": "small scene",
  "skeleton": [
    {"name": "root", "parent": -1},
    {"name": "body", "parent": 0, "t": [0, 0, 100]},
    {"name": "tail_0", "parent": 1, "t": [-10, 0, 0]},
    {"name": "tail_1", "parent": 2, "t": [-10, 0, 0]},
    {"name": "tail_2", "parent": 3, "t": [-10, 0, 0]},
    {"name": "skirt_a_0", "parent": 1, "t": [0, 8, -5]},
    {"name": "skirt_a_1", "parent": 5, "t": [0, 1, -8]},
    {"name": "skirt_a_2", "parent": 6, "t": [0, 1, -8]},
    {"name": "skirt_b_0", "parent": 1, "t": [0, -8, -5]},
    {"name": "skirt_b_1", "parent": 8, "t": [0, -1, -8]},
    {"name": "skirt_b_2", "parent": 9, "t": [0, -1, -8]}
  ],
  "wind": {"Direction": [0, 1, 0], "Speed": 0.2},
  "nodes": [
    {"type": "YurayuPhysics",
     "properties": {
       "RootBone": "tail_0",
       "DummyBoneLength": 4,
       "PhysicsSettings": {"Stiffness": 0.02, "Radius": 2},
       "Gravity": [0, 0, -980],
       "bEnableWind": true,
       "SphericalLimits": [{"DrivingBone": "body", "OffsetLocation": [-20, 0, -12], "Radius": 6}]}},
    {"type": "YurayuMeshPhysics",
     "properties": {
       "BoneChains": [{"ChainRoot": "skirt_a_0", "DummyBoneLength": 2}, {"ChainRoot": "skirt_b_0"}],
       "HorizontalBoneLocks": [{"DriverBone": "skirt_a_2", "FollowBones": ["skirt_b_2"]}],
       "CapsuleLimits": [{"DrivingBone": "body", "OffsetLocation": [4, 0, -15], "Radius": 4, "Length": 12}],
       "Gravity": [0, 0, -980]}}
  ],
  "frames": [
    {"dt": 0.016666668, "component": {"t": [0, 0, 0]}},
    {"dt": 0.016666668, "component": {"t": [4, 0, 0]}},
    {"dt": 0.016666668, "component": {"t": [8, 1, 0], "r": [0, 0, 0.0871557, 0.9961947]},
     "local": {"body": {"r": [0, 0.0871557, 0, 0.9961947]}}},
    {"dt": 0.02, "set": [{"node": 0, "properties": {"Gravity": [0, 0, -400]}}]},
    {"dt": 0.016666668, "required": ["root", "body", "tail_0", "tail_1"]},
    {"dt": 0.016666668, "reset": true, "required": ["root", "body", "tail_0", "tail_1", "tail_2",
       "skirt_a_0", "skirt_a_1", "skirt_a_2", "skirt_b_0", "skirt_b_1", "skirt_b_2"]},
    {"dt": 0.016666668, "component": {"t": [12, 1, 0]}}
  ],
  "repeat": 3
})");
}
} // namespace YurayuTest

namespace YurayuTest
{
std::string SceneText(const nlohmann::json& Scene)
{
	return Yurayu::DumpJson(Scene, true);
}

int LineContaining(const std::string& Text, const std::string& Needle)
{
	std::istringstream Stream(Text);
	std::string Line;
	for (int Number = 1; std::getline(Stream, Line); ++Number)
	{
		if (Line.find(Needle) != std::string::npos)
		{
			return Number;
		}
	}
	return 0;
}
} // namespace YurayuTest

namespace
{
// Tests that draw text in this process leave cairo's and fontconfig's font caches behind; free
// them at the end, as yurayu does, so that leak checking sees a clean exit.
class FDrawingCachesEnvironment : public ::testing::Environment
{
public:
	void TearDown() override { Yurayu::ReleaseDrawingCaches(); }
};

// The initializer registers the environment before main runs the tests. Googletest takes ownership
// of the object, so it must not be deleted here.
const ::testing::Environment* const DrawingCachesEnvironment = ::testing::AddGlobalTestEnvironment(new FDrawingCachesEnvironment);
} // namespace
