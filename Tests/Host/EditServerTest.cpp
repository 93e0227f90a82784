// The preview editor's server, in process: who it answers (Host, Origin, token), what it serves
// (its own assets only), where it saves (only the paths the command line named), and that its
// session plays and edits the scene as the scene reader would read it.
#include "HostTestSupport.h"

#include "Edit/EditServer.h"
#include "Edit/EditSession.h"
#include "Edit/WebAssets.h"
#include "AnimNode_YurayuPhysics.h"
#include "Scene/JsonDocument.h"
#include "Serialization/JsonText.h"
#include "Curves/CurveFloat.h"
#include "UObject/AssetFile.h"
#include "UObject/UObjectGlobals.h"
#include "YurayuPhysicsLimitsDataAsset.h"

#include <httplib.h>

#include <optional>
#include <thread>

namespace
{
using namespace YurayuTest;

class EditServerTest : public FHostTest
{
protected:
	void SetUp() override
	{
		FHostTest::SetUp();
		WriteFile(Path("scene.json"), SceneText(MakeSmallScene()));
		Yurayu::FEditSessionOptions Options;
		Options.ScenePath = Path("scene.json").string();
		Options.SavePaths = {Path("named.json").string()};
		Session = std::make_unique<Yurayu::FEditSession>(Options);
		Server = std::make_unique<Yurayu::FEditServer>(*Session, Yurayu::FEditServerOptions{});
		ASSERT_TRUE(Server->Bind());
		Port = Server->GetIdentity().Port;
		Token = Server->GetIdentity().Token;
		Serving = std::thread([this] { Server->Run(); });
	}
	void TearDown() override
	{
		Server->Stop();
		Serving.join();
		FHostTest::TearDown();
	}

	httplib::Result Get(const std::string& Target, httplib::Headers Headers = {})
	{
		httplib::Client Client("127.0.0.1", Port);
		return Client.Get(Target.c_str(), Headers);
	}
	httplib::Result Post(const std::string& Target, const nlohmann::json& Body, httplib::Headers Headers)
	{
		httplib::Client Client("127.0.0.1", Port);
		return Client.Post(Target.c_str(), Headers, Body.dump(), "application/json");
	}
	httplib::Headers WithToken(httplib::Headers Headers = {}) const
	{
		Headers.emplace("X-Yurayu-Token", Token);
		return Headers;
	}

	std::unique_ptr<Yurayu::FEditSession> Session;
	std::unique_ptr<Yurayu::FEditServer> Server;
	std::thread Serving;
	int Port = 0;
	std::string Token;
};

TEST_F(EditServerTest, AnswersOnlyItsOwnHostOriginAndToken)
{
	const std::string Own = "http://127.0.0.1:" + std::to_string(Port);
	struct FCase
	{
		const char* Name;
		std::string Target;
		httplib::Headers Headers;
		int Status;
	};
	const std::vector<FCase> Cases = {
		{"the page", "/", {}, 200},
		{"the page from its own origin", "/", {{"Origin", Own}}, 200},
		{"a frame with the token", "/api/frame", WithToken(), 200},
		{"the token as a query parameter", "/api/frame?token=" + Token, {}, 200},
		{"a rebinding host name", "/", {{"Host", "attacker.example:" + std::to_string(Port)}}, 403},
		{"localhost by name", "/", {{"Host", "localhost:" + std::to_string(Port)}}, 403},
		{"another port", "/", {{"Host", "127.0.0.1:" + std::to_string(Port + 1)}}, 403},
		{"a foreign origin", "/api/frame", WithToken({{"Origin", "http://attacker.example"}}), 403},
		{"a foreign origin for the page", "/", {{"Origin", "null"}}, 403},
		{"no token", "/api/frame", {}, 403},
		{"a wrong token", "/api/frame", {{"X-Yurayu-Token", std::string(Token.size(), '0')}}, 403},
		{"a token prefix", "/api/frame", {{"X-Yurayu-Token", Token.substr(0, 10)}}, 403},
	};
	for (const FCase& Case : Cases)
	{
		const httplib::Result Result = Get(Case.Target, Case.Headers);
		ASSERT_TRUE(Result) << Case.Name;
		EXPECT_EQ(Result->status, Case.Status) << Case.Name << ": " << Result->body.substr(0, 200);
	}

	// State-changing requests: a foreign origin or a missing token changes nothing.
	const int32 Before = Session->GetFrameNumber();
	EXPECT_EQ(Post("/api/playback", {{"command", "step"}}, {})->status, 403);
	EXPECT_EQ(Post("/api/playback", {{"command", "step"}}, WithToken({{"Origin", "http://attacker.example"}}))->status, 403);
	EXPECT_EQ(Session->GetFrameNumber(), Before);
	EXPECT_EQ(Post("/api/playback", {{"command", "step"}}, WithToken({{"Origin", Own}}))->status, 200);
	EXPECT_EQ(Session->GetFrameNumber(), Before + 1);
}

TEST_F(EditServerTest, ServesOnlyItsOwnAssets)
{
	for (const char* Name : {"index.html", "editor.js", "three.module.js", "TransformControls.js"})
	{
		ASSERT_NE(Yurayu::FindWebAsset(Name), nullptr) << Name;
		const httplib::Result Result = Get(std::string("/assets/") + Name);
		ASSERT_TRUE(Result);
		EXPECT_EQ(Result->status, 200) << Name;
		EXPECT_EQ(Result->body, std::string(Yurayu::FindWebAsset(Name)->Bytes)) << Name;
	}
	for (const char* Target : {"/assets/../../../etc/passwd", "/assets/%2e%2e%2f%2e%2e%2fetc%2fpasswd", "/assets/..%2fscene.json",
	                           "/etc/passwd", "/scene.json", "/assets/", "/assets/nothing.js", "/api/../scene.json"})
	{
		const httplib::Result Result = Get(Target);
		ASSERT_TRUE(Result) << Target;
		EXPECT_NE(Result->status, 200) << Target;
		EXPECT_EQ(Result->body.find("\"skeleton\""), std::string::npos) << Target;
		EXPECT_EQ(Result->body.find("root:"), std::string::npos) << Target;
	}
}

TEST_F(EditServerTest, SavesOnlyWhereTheCommandLineSaid)
{
	const std::vector<std::string> Refused = {Path("other.json").string(), "/tmp/yurayu-edit-should-not-exist.json",
	                                          Path("sub/../other.json").string(), ""};
	for (const std::string& Target : Refused)
	{
		const httplib::Result Result = Post("/api/save", {{"path", Target}}, WithToken());
		ASSERT_TRUE(Result);
		EXPECT_EQ(Result->status, 400) << Target;
		EXPECT_NE(Result->body.find("refused"), std::string::npos) << Result->body;
	}
	// A limits data asset save needs an asset the scene reads (this one reads none) and a path
	// named with --save-limits (a scene's save path is not one).
	const httplib::Result AssetSave = Post("/api/save", {{"path", Path("named.json").string()}, {"asset", Path("scene.json").string()}}, WithToken());
	ASSERT_TRUE(AssetSave);
	EXPECT_EQ(AssetSave->status, 400);
	EXPECT_NE(AssetSave->body.find("limits data asset"), std::string::npos) << AssetSave->body;
	EXPECT_EQ(ListFiles(Directory), std::vector<std::string>{"scene.json"});
	EXPECT_FALSE(std::filesystem::exists("/tmp/yurayu-edit-should-not-exist.json"));

	// The named path and the scene itself (written as the same path spelled otherwise).
	ASSERT_EQ(Post("/api/save", {{"path", Path("named.json").string()}}, WithToken())->status, 200);
	ASSERT_EQ(Post("/api/save", {{"path", (Directory / "." / "scene.json").string()}}, WithToken())->status, 200);
	EXPECT_EQ(ListFiles(Directory), (std::vector<std::string>{"named.json", "scene.json"}));
	EXPECT_NO_THROW(Yurayu::LoadScene(Path("named.json").string()));
}

// A poll names what the page holds: the revision it shows and the highest mesh geometry id.
TEST_F(EditServerTest, APollSendsOnlyWhatThePageLacks)
{
	auto Frame = [&](const std::string& Query) {
		const httplib::Result Result = Get("/api/frame" + Query, WithToken());
		EXPECT_TRUE(Result && Result->status == 200);
		return Result ? nlohmann::json::parse(Result->body) : nlohmann::json();
	};
	const nlohmann::json First = Frame("");
	ASSERT_FALSE(First["geometry"].empty()) << "the small scene draws no limit meshes";
	int64 Highest = 0;
	for (const nlohmann::json& Geometry : First["geometry"])
	{
		Highest = std::max(Highest, Geometry["id"].get<int64>());
	}
	const std::string Revision = std::to_string(First["revision"].get<int64>());
	EXPECT_EQ(Frame("?since=" + Revision), (nlohmann::json{{"unchanged", true}, {"revision", First["revision"]}}));

	ASSERT_EQ(Post("/api/playback", {{"command", "step"}}, WithToken())->status, 200);
	const nlohmann::json Next = Frame("?since=" + Revision + "&geometry=" + std::to_string(Highest));
	EXPECT_NE(Next["revision"], First["revision"]);
	EXPECT_TRUE(Next["geometry"].empty()) << Next["geometry"].dump().substr(0, 200);
	EXPECT_EQ(Frame("?since=" + Revision)["geometry"].size(), First["geometry"].size()) << "a reader holding nothing gets every mesh";
}

TEST_F(EditServerTest, ClosingThePageStopsTheServer)
{
	ASSERT_EQ(Post("/api/close", nlohmann::json::object(), WithToken())->status, 200);
	Serving.join();
	Serving = std::thread([] {});
	EXPECT_FALSE(Server->IsRunning());
}

TEST(EditSessionTest, PropertyEditsAreCheckedAndChangeTheMotion)
{
	const std::filesystem::path Directory = std::filesystem::temp_directory_path() / ("yurayu-edit-session-" + std::to_string(::getpid()));
	std::filesystem::create_directories(Directory);
	WriteFile(Directory / "scene.json", SceneText(MakeSmallScene()));
	Yurayu::FEditSessionOptions Options;
	Options.ScenePath = (Directory / "scene.json").string();
	Yurayu::FEditSession Session(Options);
	Session.Playback({{"command", "scrub"}, {"frame", 20}});
	const nlohmann::json Before = Session.GetFrameState()["primitives"];

	// A value the scene reader refuses leaves everything as it was, with the reader's message.
	try
	{
		Session.SetProperty({{"node", 0}, {"property", "PhysicsSettings"}, {"value", {{"Stiffness", "stiff"}}}});
		ADD_FAILURE() << "a string stiffness was taken";
	}
	catch (const Yurayu::FInputError& Error)
	{
		EXPECT_NE(Error.Path.find("Stiffness"), std::string::npos) << Error.Path;
	}
	EXPECT_EQ(Session.GetFrameNumber(), 20);
	EXPECT_EQ(Session.GetFrameState()["primitives"], Before);

	// A stiffer tail moves differently at the same frame; the edit is what a save writes.
	Session.SetProperty({{"node", 0}, {"property", "PhysicsSettings"}, {"value", {{"Stiffness", 0.9}}}});
	EXPECT_EQ(Session.GetFrameNumber(), 20);
	EXPECT_NE(Session.GetFrameState()["primitives"], Before);
	Session.Save(Options.ScenePath);
	const Yurayu::FScene Saved = Yurayu::LoadScene(Options.ScenePath);
	EXPECT_FLOAT_EQ(Saved.Nodes[0].AsPhysics()->PhysicsSettings.Stiffness, 0.9f);

	// Scrubbing back and forth gives the frame that playing straight through gives.
	Session.Playback({{"command", "scrub"}, {"frame", 5}});
	Session.Playback({{"command", "scrub"}, {"frame", 20}});
	const nlohmann::json Scrubbed = Session.GetFrameState()["primitives"];
	Yurayu::FEditSession Straight(Options);
	Straight.Playback({{"command", "scrub"}, {"frame", 20}});
	EXPECT_EQ(Straight.GetFrameState()["primitives"], Scrubbed);
	std::filesystem::remove_all(Directory);
}
} // namespace

namespace
{
// Where the canvas text Line was drawn (its y), or nothing. Callers keep the frame in a variable:
// a range-for over ["texts"] of the temporary that GetFrameState() returns reads a destroyed
// document (and finds no lines).
std::optional<double> TextY(const nlohmann::json& Frame, const std::string& Line)
{
	for (const nlohmann::json& Text : Frame["texts"])
	{
		if (Text["text"] == Line)
		{
			return Text["y"].get<double>();
		}
	}
	return std::nullopt;
}

// What the page sends, straight to the session: the selected node's edit mode picks, drags,
// cycles the widget, deletes and undoes, and the running node shows each step.
TEST(EditSessionTest, ViewportInputReachesTheEditModeAndTheRunningNode)
{
	const std::filesystem::path Directory = std::filesystem::temp_directory_path() / ("yurayu-edit-modes-" + std::to_string(::getpid()));
	std::filesystem::create_directories(Directory);
	const YurayuTest::FRunResult Demo = YurayuTest::RunYurayu({"demo", "--out", "demo"}, Directory);
	ASSERT_EQ(Demo.ExitCode, 0) << Demo.Err;
	Yurayu::FEditSessionOptions Options;
	Options.ScenePath = (Directory / "demo" / "demo.scene.json").string();
	Yurayu::FEditSession Session(Options);
	auto Sphere = [&] { return Session.GetScene().Nodes[0].AsPhysics()->SphericalLimits; };

	// The first proxy drawn is the first sphere's: the HUD names it, with the selection line on
	// top of the key help, and the widget shows; a click on nothing clears both.
	const nlohmann::json Frame = Session.GetFrameState();
	EXPECT_FALSE(Frame["widget"]["visible"].get<bool>());
	EXPECT_TRUE(TextY(Frame, "Select Collision : None")) << Frame["texts"];
	EXPECT_TRUE(Session.Input({{"kind", "click"}, {"proxy", 1}, {"x", 0}, {"y", 0}}));
	const nlohmann::json Picked = Session.GetFrameState();
	EXPECT_TRUE(Picked["widget"]["visible"].get<bool>());
	const std::optional<double> Selection = TextY(Picked, "Select Collision : Spherical[0]");
	const std::optional<double> Rule = TextY(Picked, "------------------");
	ASSERT_TRUE(Selection && Rule) << Picked["texts"];
	EXPECT_LT(*Selection, *Rule);
	EXPECT_FALSE(Session.Input({{"kind", "click"}, {"proxy", 0}, {"x", 0}, {"y", 0}}));
	const nlohmann::json Cleared = Session.GetFrameState();
	EXPECT_TRUE(TextY(Cleared, "Select Collision : None")) << Cleared["texts"];
	EXPECT_FALSE(Cleared["widget"]["visible"].get<bool>());
	EXPECT_TRUE(Session.Input({{"kind", "click"}, {"proxy", 1}, {"x", 0}, {"y", 0}}));

	// A drag up moves the offset in the running node, and the paused frame shows it at once.
	const FVector Before = Sphere()[0].OffsetLocation;
	const FVector PlacedBefore = Sphere()[0].Location;
	Session.Input({{"kind", "track-start"}, {"axis", "Z"}});
	Session.Input({{"kind", "delta"}, {"drag", {0, 0, 5}}, {"rotationDegrees", 0}, {"scale", {0, 0, 0}}});
	Session.Input({{"kind", "track-end"}});
	EXPECT_FLOAT_EQ(Sphere()[0].OffsetLocation.Z, Before.Z + 5.0f);
	EXPECT_FLOAT_EQ(Sphere()[0].Location.Z, PlacedBefore.Z + 5.0f);

	// Space cycles the widget and is consumed; Q flips the coordinate system and is not.
	EXPECT_EQ(Session.GetFrameState()["widget"]["mode"], "translate");
	EXPECT_TRUE(Session.Input({{"kind", "key"}, {"key", "SpaceBar"}}));
	EXPECT_EQ(Session.GetFrameState()["widget"]["mode"], "rotate");
	const std::string Space = Session.GetFrameState()["widget"]["space"];
	EXPECT_FALSE(Session.Input({{"kind", "key"}, {"key", "Q"}}));
	EXPECT_NE(Session.GetFrameState()["widget"]["space"], Space);

	// Delete removes the sphere and clears the selection; undo brings it back with its drag; the
	// save writes what the running node now holds.
	const int32 Count = Sphere().Num();
	EXPECT_TRUE(Session.Input({{"kind", "key"}, {"key", "Delete"}}));
	EXPECT_EQ(Sphere().Num(), Count - 1);
	EXPECT_FALSE(Session.GetFrameState()["widget"]["visible"].get<bool>());
	Session.Undo();
	ASSERT_EQ(Sphere().Num(), Count);
	EXPECT_FLOAT_EQ(Sphere()[0].OffsetLocation.Z, Before.Z + 5.0f);
	Session.Save(Options.ScenePath);
	const Yurayu::FScene Saved = Yurayu::LoadScene(Options.ScenePath);
	EXPECT_FLOAT_EQ(Saved.Nodes[0].AsPhysics()->SphericalLimits[0].OffsetLocation.Z, Before.Z + 5.0f);
	std::filesystem::remove_all(Directory);
}
} // namespace

namespace
{
int32 LiveObjectCount()
{
	TArray<UObject*> Objects;
	GetObjectsOfClass(UObject::StaticClass(), Objects);
	return Objects.Num();
}

// The small scene's tail with a curve written inline and its one sphere taken from a limits data
// asset, so that every read of the scene makes a curve and (hand-written) an asset.
nlohmann::json SceneWithAssetAndCurve(const std::string& AssetFile)
{
	nlohmann::json Scene = MakeSmallScene();
	nlohmann::json& Tail = Scene["nodes"][0]["properties"];
	Tail.erase("SphericalLimits");
	Tail["LimitsDataAsset"] = AssetFile;
	Tail["StiffnessCurve"] = {{0, 1}, {1, 0.5}};
	return Scene;
}

const char* const HandWrittenLimits = R"({"SphericalLimitsData": [{"DrivingBoneName": "body", "OffsetLocation": [-20, 0, -12], "Radius": 6}]})";

// Clicks what the last draw list drew, primitive by primitive, until the selected node's edit mode
// takes a click: in these scenes, the tail's one limit.
bool PickTheTailsLimit(Yurayu::FEditSession& Session)
{
	const nlohmann::json Drawn = Session.GetFrameState();
	for (const nlohmann::json& Primitive : Drawn["primitives"])
	{
		if (Primitive["proxy"].get<int32>() != 0 && Session.Input({{"kind", "click"}, {"proxy", Primitive["proxy"]}}))
		{
			return true;
		}
	}
	return false;
}

class EditSessionAssetTest : public FHostTest
{
protected:
	// As under the command: the files read are its inputs, which saves to the paths the command
	// line named replace all the same.
	const FInputFileRecord Inputs;

	// The scene over a hand-written limits file, or (bSavedForm) over the same asset as the
	// engine saves it.
	Yurayu::FEditSessionOptions MakeScene(bool bSavedForm)
	{
		WriteFile(Path("limits.json"), HandWrittenLimits);
		if (bSavedForm)
		{
			WriteFile(Path("scene.json"), SceneText(SceneWithAssetAndCurve("limits.json")));
			const Yurayu::FScene HandWritten = Yurayu::LoadScene(Path("scene.json").string());
			FString Error;
			EXPECT_TRUE(SavePackageToFile(HandWritten.Nodes[0].AsPhysics()->LimitsDataAsset, FString(Path("saved-limits.json").c_str()), &Error))
				<< Error.ToStdString();
			std::filesystem::remove(Path("limits.json"));
			std::filesystem::rename(Path("saved-limits.json"), Path("limits.json"));
			EXPECT_NE(ReadFile(Path("limits.json")).find("FormatVersion"), std::string::npos);
		}
		WriteFile(Path("scene.json"), SceneText(SceneWithAssetAndCurve("limits.json")));
		Yurayu::FEditSessionOptions Options;
		Options.ScenePath = Path("scene.json").string();
		return Options;
	}
};

// Each details edit reads the scene again: what the old scene's nodes made is let go unless a
// template points or pointed at it (an undo can give it back), so a long tuning session holds
// what one edit holds.
TEST_F(EditSessionAssetTest, RepeatedPropertyEditsKeepNoMoreObjects)
{
	Yurayu::FEditSession Session(MakeScene(false));
	Session.SetProperty({{"node", 0}, {"property", "StiffnessCurve"}, {"value", {{0, 1}, {1, 0.75}}}});
	Session.SetProperty({{"node", 0}, {"property", "PhysicsSettings"}, {"value", {{"Stiffness", 0.2}}}});
	const int32 AfterFirstEdits = LiveObjectCount();
	for (int32 Edit = 0; Edit < 6; ++Edit)
	{
		Session.SetProperty({{"node", 0}, {"property", "PhysicsSettings"}, {"value", {{"Stiffness", 0.1 + 0.05 * Edit}}}});
		Session.SetProperty({{"node", 1}, {"property", "Gravity"}, {"value", {0, 0, -900 + Edit}}});
		Session.Playback({{"command", "reset"}});
	}
	EXPECT_EQ(LiveObjectCount(), AfterFirstEdits);

	// The objects kept are the ones in use: the last curve and the asset's sphere reach the save
	// and the running node.
	Session.Save(Path("scene.json").string());
	const Yurayu::FScene Saved = Yurayu::LoadScene(Path("scene.json").string());
	const FAnimNode_YurayuPhysics& Tail = *Saved.Nodes[0].AsPhysics();
	ASSERT_NE(Tail.StiffnessCurve, nullptr);
	EXPECT_FLOAT_EQ(Tail.StiffnessCurve->GetFloatValue(1.0f), 0.75f);
	EXPECT_FLOAT_EQ(Tail.PhysicsSettings.Stiffness, 0.35f);
	ASSERT_NE(Session.GetScene().Nodes[0].AsPhysics()->LimitsDataAsset, nullptr);
	EXPECT_EQ(Session.GetScene().Nodes[0].AsPhysics()->SphericalLimitsData.Num(), 1);
}

// An undo of a drag takes back the drag and only the drag: the curve and the stiffness that the
// details panel set after it stay with the node (the new curve a live object), and the redo
// brings the drag back beside them.
TEST_F(EditSessionAssetTest, UndoOfADragKeepsTheLaterDetailsEdits)
{
	Yurayu::FEditSession Session(MakeScene(false));
	auto Tail = [&]() -> const FAnimNode_YurayuPhysics& { return *Session.GetScene().Nodes[0].AsPhysics(); };
	const UCurveFloat* Original = Tail().StiffnessCurve;
	ASSERT_NE(Original, nullptr);
	ASSERT_EQ(Tail().SphericalLimitsData.Num(), 1);
	const FVector Before = Tail().SphericalLimitsData[0].OffsetLocation;
	ASSERT_TRUE(PickTheTailsLimit(Session));
	Session.Input({{"kind", "track-start"}, {"axis", "Z"}});
	Session.Input({{"kind", "delta"}, {"drag", {0, 0, 5}}});
	Session.Input({{"kind", "track-end"}});
	const FVector After = Tail().SphericalLimitsData[0].OffsetLocation;
	ASSERT_FALSE(After.Equals(Before, 1e-3f));
	Session.SetProperty({{"node", 0}, {"property", "StiffnessCurve"}, {"value", {{0, 1}, {1, 0.25}}}});
	Session.SetProperty({{"node", 0}, {"property", "PhysicsSettings"}, {"value", {{"Stiffness", 0.3}}}});

	for (const bool bRedone : {false, true})
	{
		SCOPED_TRACE(bRedone ? "after redo" : "after undo");
		bRedone ? Session.Redo() : Session.Undo();
		Session.Playback({{"command", "reset"}});
		Session.Playback({{"command", "scrub"}, {"frame", 5}});
		EXPECT_TRUE(Tail().SphericalLimitsData[0].OffsetLocation.Equals(bRedone ? After : Before, 1e-4f));
		const UCurveFloat* Running = Tail().StiffnessCurve;
		ASSERT_NE(Running, nullptr);
		EXPECT_NE(Running, Original);
		TArray<UObject*> Live;
		GetObjectsOfClass(UCurveFloat::StaticClass(), Live);
		ASSERT_TRUE(Live.Contains(const_cast<UCurveFloat*>(Running)));
		EXPECT_FLOAT_EQ(Running->GetFloatValue(1.0f), 0.25f);
		EXPECT_FLOAT_EQ(Tail().PhysicsSettings.Stiffness, 0.3f);
	}
}

// The tail's own sphere dragged, then the skirt selected, while the widget is still held or after
// it let go: the drag is one closed undo step either way, and its undo reaches the tail's running
// node (whose edit mode is no longer entered) and the save, not only the template.
TEST_F(EditSessionAssetTest, UndoOfADragReachesTheRunningNodeAfterAnotherNodeIsSelected)
{
	for (const bool bDuringTheDrag : {true, false})
	{
		SCOPED_TRACE(bDuringTheDrag ? "selected during the drag" : "selected after the drag");
		WriteFile(Path("scene.json"), SceneText(MakeSmallScene()));
		Yurayu::FEditSessionOptions Options;
		Options.ScenePath = Path("scene.json").string();
		Yurayu::FEditSession Session(Options);
		auto Offset = [&] { return Session.GetScene().Nodes[0].AsPhysics()->SphericalLimits[0].OffsetLocation; };
		const FVector Before = Offset();
		ASSERT_TRUE(PickTheTailsLimit(Session));
		Session.Input({{"kind", "track-start"}, {"axis", "Z"}});
		Session.Input({{"kind", "delta"}, {"drag", {0, 0, 5}}});
		if (bDuringTheDrag)
		{
			Session.Input({{"kind", "select"}, {"node", 1}});
		}
		Session.Input({{"kind", "track-end"}});
		if (!bDuringTheDrag)
		{
			Session.Input({{"kind", "select"}, {"node", 1}});
		}
		const FVector After = Offset();
		ASSERT_FALSE(After.Equals(Before, 1e-3f));

		Session.Undo();
		EXPECT_TRUE(Offset().Equals(Before, 0.0f));
		Session.Save(Options.ScenePath);
		EXPECT_TRUE(Yurayu::LoadScene(Options.ScenePath).Nodes[0].AsPhysics()->SphericalLimits[0].OffsetLocation.Equals(Before, 1e-4f));
		Session.Redo();
		EXPECT_TRUE(Offset().Equals(After, 0.0f));
	}
}

// A sphere from the limits data asset, moved with the widget, is written back into the asset;
// a details edit after it keeps the move; a save writes the asset in its own form and only where
// --save-limits named.
TEST_F(EditSessionAssetTest, AMovedDataAssetLimitIsSavedIntoTheAsset)
{
	for (const bool bSavedForm : {false, true})
	{
		SCOPED_TRACE(bSavedForm ? "saved asset file" : "hand-written limits file");
		Yurayu::FEditSessionOptions Options = MakeScene(bSavedForm);
		Options.LimitsSavePaths = {Path("limits.json").string(), Path("copy.json").string()};
		Yurayu::FEditSession Session(Options);
		const std::string AssetFile = Session.GetScene().Nodes[0].GetLimitsDataAssetFile();
		ASSERT_EQ(Session.GetDetails()["limitsAssets"].size(), 1u);
		EXPECT_EQ(Session.GetDetails()["limitsAssets"][0]["file"], AssetFile);

		// The tail's only sphere is the asset's.
		ASSERT_TRUE(PickTheTailsLimit(Session));
		EXPECT_TRUE(TextY(Session.GetFrameState(), "Select Collision : Spherical[0]"));
		Session.Input({{"kind", "track-start"}, {"axis", "Z"}});
		Session.Input({{"kind", "delta"}, {"drag", {0, 0, 5}}, {"rotationDegrees", 0}, {"scale", {0, 0, 0}}});
		Session.Input({{"kind", "track-end"}});
		Session.SetProperty({{"node", 0}, {"property", "PhysicsSettings"}, {"value", {{"Stiffness", 0.3}}}});
		EXPECT_FLOAT_EQ(Session.GetScene().Nodes[0].AsPhysics()->SphericalLimitsData[0].OffsetLocation.Z, -7.0f);

		const std::string Before = ReadFile(Path("limits.json"));
		for (const std::string& Refused : {Path("scene.json").string(), Path("other.json").string(), std::string()})
		{
			EXPECT_THROW(Session.SaveLimitsAsset(AssetFile, Refused), Yurayu::FInputError) << Refused;
		}
		EXPECT_THROW(Session.SaveLimitsAsset(Path("scene.json").string(), Path("copy.json").string()), Yurayu::FInputError);
		EXPECT_EQ(ReadFile(Path("limits.json")), Before);
		EXPECT_FALSE(std::filesystem::exists(Path("copy.json")));

		EXPECT_EQ(Session.SaveLimitsAsset(AssetFile, Path("copy.json").string()), Path("copy.json").string());
		EXPECT_EQ(Session.SaveLimitsAsset(AssetFile, (Directory / "." / "limits.json").string()), Path("limits.json").string());
		EXPECT_EQ(ReadFile(Path("limits.json")).find("FormatVersion") != std::string::npos, bSavedForm);
		for (const char* File : {"limits.json", "copy.json"})
		{
			nlohmann::json Scene = SceneWithAssetAndCurve(File);
			WriteFile(Path("reread.json"), SceneText(Scene));
			const Yurayu::FScene Reread = Yurayu::LoadScene(Path("reread.json").string());
			const UYurayuPhysicsLimitsDataAsset& Asset = *Reread.Nodes[0].AsPhysics()->LimitsDataAsset;
			ASSERT_EQ(Asset.SphericalLimitsData.Num(), 1) << File;
			EXPECT_FLOAT_EQ(Asset.SphericalLimitsData[0].OffsetLocation.Z, -7.0f) << File;
			EXPECT_FLOAT_EQ(Asset.SphericalLimitsData[0].Radius, 6.0f) << File;
			ASSERT_EQ(Asset.SphericalLimits.Num(), 1) << File;
			EXPECT_FLOAT_EQ(Asset.SphericalLimits[0].OffsetLocation.Z, -7.0f) << File;
		}
		std::filesystem::remove(Path("copy.json"));
		std::filesystem::remove(Path("reread.json"));
	}
}
} // namespace
