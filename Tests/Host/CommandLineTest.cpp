// Exit status of the command line: 0 for success, --help and --version; 2 for a wrong command
// line, before any file is read or written.
#include "HostTestSupport.h"

using namespace YurayuTest;

// Runs the command line in-process or not through the fixture's Run and judges it by exit code,
// the two output texts and the files left in Directory. Wrong input must give 2 and a message in
// Err while the directory keeps just the scene the test wrote; help and version must give 0 and
// answer in Out.
class CommandLineTest : public FHostTest
{
};

TEST_F(CommandLineTest, WrongCommandLinesExitWithTwoAndWriteNothing)
{
	// The scene has to exist, so that a case naming it fails for its arguments and not for a
	// missing input file.
	WriteFile(Path("small.json"), SceneText(MakeSmallScene()));
	const std::vector<std::vector<std::string>> Cases = {
		{},
		{"frob"},
		{"simulate"},
		{"simulate", "small.json", "extra.json"},
		{"simulate", "small.json", "--stat"},
		{"draw", "small.json"},
		{"draw", "small.json", "-o", "sheet.jpg"},
		{"draw", "small.json", "-o", "sheet.png", "--view", "back"},
		{"draw", "small.json", "-o", "sheet.png", "--frames", "a"},
		{"draw", "small.json", "-o", "sheet.png", "--frames", "9-3"},
		{"draw", "small.json", "-o", "sheet.png", "--frames", "0-9/0"},
		{"draw", "small.json", "-o", "sheet.png", "--frames", "1,,2"},
		{"describe", "--jsn"},
		{"demo", "--out"},
		{"simulate", "small.json", "--fixed-step", "0"},
		{"simulate", "small.json", "--fixed-step", "5000"},
		{"simulate", "small.json", "--fixed-step", "fast"},
		{"draw", "small.json", "-o", "sheet.png", "--settle", "-1"},
		{"demo", "--settle", "700"},
		{"demo", "--fixed-step"},
	};
	for (const std::vector<std::string>& Arguments : Cases)
	{
		std::string Line;
		for (const std::string& Argument : Arguments)
		{
			Line += Argument + " ";
		}
		// The variable hides the fixture's method of the same name from its own initialiser
		// onwards, so the call needs this->.
		const FRunResult Run = this->Run(Arguments);
		EXPECT_EQ(Run.ExitCode, 2) << Line << "\n" << Run.Err;
		EXPECT_FALSE(Run.Err.empty()) << Line;
	}
	// Checked once after the loop: a sheet or result left by one of the cases would show up as a
	// second name.
	EXPECT_EQ(ListFiles(Directory), std::vector<std::string>{"small.json"});
}

TEST_F(CommandLineTest, AnUnknownCommandIsNamedWithTheClosestCommand)
{
	struct FCase
	{
		std::vector<std::string> Arguments;
		const char* Suggestion; // "" when no command is close enough
	};
	const FCase Cases[] = {
		{{"simulat", "small.json"}, "simulate"},
		{{"Draw", "small.json", "-o", "sheet.png"}, "draw"},
		{{"descirbe"}, "describe"}, // two letters swapped
		{{"dem"}, "demo"},          // a shortened name
		{{"de"}, ""},               // shortened, but demo and describe both fit
		{{"frob"}, ""},
		{{"--help", "simulat"}, "simulate"},
	};
	WriteFile(Path("small.json"), SceneText(MakeSmallScene()));
	for (const FCase& Case : Cases)
	{
		// The word the message must quote: for "--help simulat" the first argument starts with a
		// dash, so the second is taken. Each case therefore needs a non-empty first argument, and
		// a second one after an option.
		const std::string Typed = Case.Arguments[0][0] == '-' ? Case.Arguments[1] : Case.Arguments[0];
		const FRunResult Run = this->Run(Case.Arguments);
		EXPECT_EQ(Run.ExitCode, 2) << Typed << "\n" << Run.Err;
		EXPECT_NE(Run.Err.find("unknown command \"" + Typed + "\""), std::string::npos) << Run.Err;
		if (Case.Suggestion[0] != '\0')
		{
			EXPECT_NE(Run.Err.find(std::string("did you mean \"") + Case.Suggestion + "\"?"), std::string::npos) << Run.Err;
		}
		else
		{
			EXPECT_EQ(Run.Err.find("did you mean"), std::string::npos) << Run.Err;
		}
		EXPECT_EQ(Run.Out, "") << Typed;
	}
	EXPECT_EQ(ListFiles(Directory), std::vector<std::string>{"small.json"});
}

TEST_F(CommandLineTest, HelpOnEveryCommandAndVersionExitWithZero)
{
	// Spelling out the first element's type lets the loop deduce a list of vectors; the bare
	// braces after it convert to that type.
	for (const std::vector<std::string>& Arguments :
	     {std::vector<std::string>{"--help"}, {"demo", "--help"}, {"simulate", "--help"}, {"describe", "--help"},
	      {"draw", "-h"}})
	{
		const FRunResult Run = this->Run(Arguments);
		EXPECT_EQ(Run.ExitCode, 0) << Arguments[0];
		EXPECT_NE(Run.Out.find("Usage:"), std::string::npos) << Run.Out;
	}
	const FRunResult Version = Run({"--version"});
	EXPECT_EQ(Version.ExitCode, 0);
	// The macro must expand to a string literal, as it is joined to its neighbours at compile
	// time.
	EXPECT_EQ(Version.Out, "yurayu " YURAYU_VERSION "\n");
}
