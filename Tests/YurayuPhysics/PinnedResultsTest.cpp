// Pinned results: every simulated point and every output transform of a few hundred frames,
// hashed bit for bit, for the standard workload (as 100 single-tree nodes and as one mesh node),
// the built-in demo and the example tail scene, each with both values of the gravity console
// variable.
//
// The expected hashes below are literals ON PURPOSE. A change that claims to keep the results
// (a refactoring, a "same result, faster" change) must leave them as they are. Changing one is a
// deliberate, reviewed act: say in the commit which results change and why.
//
// The floating point is reproducible across build types because the build forbids fused
// multiply-add contraction (-ffp-contract=off) and nothing is compiled with fast-math, so the
// same hashes hold for RelWithDebInfo, Debug, Release and the sanitizer builds.
#include "CoreMinimal.h"
#include "HAL/IConsoleManager.h"
#include "Animation/AnimHostRuntime.h"
#include "AnimNode_YurayuMeshPhysics.h"
#include "AnimNode_YurayuPhysics.h"
#include "ScopedConsoleVariable.h"
#include "StandardWorkload.h"
#include "BitHash.h"

#include "Demo/DemoScene.h"
#include "Scene/JsonWriter.h"
#include "Scene/Scene.h"
#include "Scene/SceneRunner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <ios>
#include <sstream>
#include <string>

namespace
{
// The pinned part of a record: its simulated point and its rotation.
class FResultHash : public YurayuTest::FBitHash
{
public:
	using FBitHash::Add;
	void Add(const FYurayuPhysicsModifyBone& Bone)
	{
		Add(Bone.Location);
		Add(Bone.PrevLocation);
		Add(Bone.Rotation);
	}
};

// Folds in what the host's nodes hold and return after a frame: each node's simulated points in
// order, its output transforms, and the pose after the last node.
void AddFrame(FResultHash& Hash, const FAnimHostRuntime& Host)
{
	for (int32 NodeIndex = 0; NodeIndex < Host.GetNumNodes(); ++NodeIndex)
	{
		FAnimNode_SkeletalControlBase* Node = Host.GetNode(NodeIndex);
		if (const auto* Tree = dynamic_cast<const FAnimNode_YurayuPhysics*>(Node))
		{
			Hash.Add(static_cast<uint32>(Tree->ModifyBones.Num()));
			for (const FYurayuPhysicsModifyBone& Bone : Tree->ModifyBones)
			{
				Hash.Add(Bone);
			}
		}
		else if (const auto* Mesh = dynamic_cast<const FAnimNode_YurayuMeshPhysics*>(Node))
		{
			for (const FModifyBoneChain& Chain : Mesh->ModifyBoneChains)
			{
				Hash.Add(static_cast<uint32>(Chain.BoneArray.Num()));
				for (const FYurayuPhysicsModifyBone& Bone : Chain.BoneArray)
				{
					Hash.Add(Bone);
				}
			}
		}
		else
		{
			ADD_FAILURE() << "node " << NodeIndex << " is neither of the plug-in's nodes";
		}
		const TArray<FBoneTransform>& Output = Host.GetNodeOutput(NodeIndex);
		Hash.Add(static_cast<uint32>(Output.Num()));
		for (const FBoneTransform& Bone : Output)
		{
			Hash.Add(static_cast<uint32>(Bone.BoneIndex.GetInt()));
			Hash.Add(Bone.Transform);
		}
	}
	for (const FTransform& Transform : Host.GetComponentSpaceTransforms())
	{
		Hash.Add(Transform);
	}
}

constexpr const TCHAR* GravityVariableName = TEXT("p.YurayuPhysics.EnableOldPhysicsMethodGravity");

constexpr int32 WorkloadFrames = 300;

uint64 HashStandardWorkload(YurayuBench::EStandardWorkloadNodes Nodes, int32 OldGravityMethod)
{
	const YurayuTest::FScopedConsoleVariable Gravity(GravityVariableName, OldGravityMethod);
	YurayuBench::FStandardWorkload Workload(Nodes);
	Workload.Host.Initialize();
	FResultHash Hash;
	TArray<FTransform> Pose;
	double Time = 0.0;
	for (int32 Frame = 0; Frame < WorkloadFrames; ++Frame)
	{
		YurayuBench::RunSway(Workload.Host, Workload.Grid, 1, Time, Pose);
		AddFrame(Hash, Workload.Host);
	}
	return Hash.Get();
}

// Plays every frame of a scene with the gravity console variable at OldGravityMethod, whatever
// the scene's own "cvars" say of it.
uint64 HashScene(Yurayu::FScene Scene, int32 OldGravityMethod)
{
	const YurayuTest::FScopedConsoleVariable Gravity(GravityVariableName, OldGravityMethod);
	auto& Variables = Scene.ConsoleVariables;
	Variables.erase(std::remove_if(Variables.begin(), Variables.end(),
		[](const auto& Variable) { return Variable.first == GravityVariableName; }), Variables.end());
	Variables.emplace_back(GravityVariableName, OldGravityMethod);

	Yurayu::FSceneRunner Runner(Scene);
	FResultHash Hash;
	for (int32 Frame = 0; Frame < Scene.GetTotalFrames(); ++Frame)
	{
		Runner.Step(Frame);
		AddFrame(Hash, Runner.GetRuntime());
	}
	return Hash.Get();
}

Yurayu::FScene LoadDemoScene()
{
	const std::string Text = Yurayu::DumpJson(Yurayu::MakeDemoScene(), true);
	return Yurayu::LoadScene(std::make_shared<const Yurayu::FJsonDocument>(Yurayu::FJsonDocument::Parse(Text, "demo.scene.json")));
}

Yurayu::FScene LoadTailScene()
{
	return Yurayu::LoadScene(std::string(YURAYU_SOURCE_DIR) + "/examples/scene/tail.scene.json");
}

enum class EPinnedRun
{
	SingleTreeWorkload,
	MeshWorkload,
	DemoScene,
	TailScene,
};

uint64 RunPinned(EPinnedRun Run, int32 OldGravityMethod)
{
	using YurayuBench::EStandardWorkloadNodes;
	switch (Run)
	{
	case EPinnedRun::SingleTreeWorkload: return HashStandardWorkload(EStandardWorkloadNodes::SingleTreeNodes, OldGravityMethod);
	case EPinnedRun::MeshWorkload: return HashStandardWorkload(EStandardWorkloadNodes::MeshNode, OldGravityMethod);
	case EPinnedRun::DemoScene: return HashScene(LoadDemoScene(), OldGravityMethod);
	case EPinnedRun::TailScene: return HashScene(LoadTailScene(), OldGravityMethod);
	}
	return 0;
}

struct FPinnedCase
{
	const char* Name; // also the test's name
	EPinnedRun Run;
	int32 OldGravityMethod;
	uint64 Expected;
};

std::string Hex(uint64 Value)
{
	std::ostringstream Out;
	Out << "0x" << std::hex << Value << "ull";
	return Out.str();
}

void PrintTo(const FPinnedCase& Case, std::ostream* Out) { *Out << Case.Name; }

class PinnedResults : public ::testing::TestWithParam<FPinnedCase>
{
};

TEST_P(PinnedResults, EveryPointAndOutputTransformIsBitForBitAsPinned)
{
	const FPinnedCase& Case = GetParam();
	EXPECT_EQ(Hex(RunPinned(Case.Run, Case.OldGravityMethod)), Hex(Case.Expected));
}

// Changing an expected value here changes what the plug-in is pinned to compute; see the top.
// The mesh node reads no console variable, so its two runs agree.
INSTANTIATE_TEST_SUITE_P(Runs, PinnedResults, ::testing::Values(
	FPinnedCase{"SingleTreeWorkload_NewGravity", EPinnedRun::SingleTreeWorkload, 0, 0xd748a51830ed1910ull},
	FPinnedCase{"SingleTreeWorkload_OldGravity", EPinnedRun::SingleTreeWorkload, 1, 0xfbf3a39f1d747106ull},
	FPinnedCase{"MeshWorkload_NewGravity", EPinnedRun::MeshWorkload, 0, 0x3de9f7bc84b9cfbdull},
	FPinnedCase{"MeshWorkload_OldGravity", EPinnedRun::MeshWorkload, 1, 0x3de9f7bc84b9cfbdull},
	FPinnedCase{"DemoScene_NewGravity", EPinnedRun::DemoScene, 0, 0xbea0d7e233bf2ad0ull},
	FPinnedCase{"DemoScene_OldGravity", EPinnedRun::DemoScene, 1, 0x9bcf533a30bfeadeull},
	FPinnedCase{"TailScene_NewGravity", EPinnedRun::TailScene, 0, 0x2c83deb3b1116056ull},
	FPinnedCase{"TailScene_OldGravity", EPinnedRun::TailScene, 1, 0xe2f970c1a6004eb0ull}),
	[](const ::testing::TestParamInfo<FPinnedCase>& Info) { return std::string(Info.param.Name); });
} // namespace
