// A picture of the demo shows what the editor viewport shows: a picture's frame is the host's
// floor and animated pose followed by exactly the primitives that the editor module's debug
// drawing gives the nodes running that frame, and the saved picture is drawn from that list.
#include "Commands/RunScene.h"
#include "Demo/DemoScene.h"
#include "Draw/SceneDrawing.h"
#include "HostTestSupport.h"
#include "RecordingCanvas.h"
#include "RecordingDrawInterface.h"
#include "Scene/JsonDocument.h"
#include "Scene/JsonWriter.h"
#include "Scene/Scene.h"
#include "Scene/SceneRunner.h"
#include "YurayuPhysicsDebugDraw.h"

using namespace Yurayu;
using namespace YurayuTest;

namespace
{
using FPrimitive = FRecordingDrawInterface::FPrimitive;

// The runtime's current pose, as the editor reads the preview component's.
class FRuntimeBones : public YurayuPhysicsDebugDraw::IBoneWorldLocations
{
public:
	explicit FRuntimeBones(const FSceneRunner& InRunner) : Runner(InRunner) {}
	bool GetBoneWorldLocation(FName BoneName, FVector& OutLocation) const override
	{
		const int32 Index = Runner.GetReferenceSkeleton().FindBoneIndex(BoneName);
		if (Index == INDEX_NONE)
		{
			return false;
		}
		OutLocation = Runner.GetComponentTransform().TransformPosition(Runner.GetRuntime().GetComponentSpaceTransforms()[Index].GetLocation());
		return true;
	}

private:
	const FSceneRunner& Runner;
};

// What the graph node's Draw and the collision edit mode's Render draw for one running node, in
// the mode's order: limit shapes first, then bones, cones and locks.
void DrawAsTheEditor(FPrimitiveDrawInterface& PDI, const FSceneNode& SceneNode, const FSceneRunner& Runner)
{
	const FTransform& Component = Runner.GetComponentTransform();
	const YurayuPhysicsDebugDraw::FLimitSwitches AllOn;
	if (const FAnimNode_YurayuPhysics* Physics = SceneNode.AsPhysics())
	{
		YurayuPhysicsDebugDraw::DrawLimits(&PDI, YurayuPhysicsDebugDraw::FNodeLimits::Of(*Physics), AllOn, Component, nullptr);
		YurayuPhysicsDebugDraw::DrawBones(&PDI, Physics->ModifyBones, Component);
		YurayuPhysicsDebugDraw::DrawAngleLimits(&PDI, Physics->ModifyBones, Component);
	}
	else if (const FAnimNode_YurayuMeshPhysics* Mesh = SceneNode.AsMeshPhysics())
	{
		YurayuPhysicsDebugDraw::DrawLimits(&PDI, YurayuPhysicsDebugDraw::FNodeLimits::Of(*Mesh), AllOn, Component, nullptr);
		for (const FModifyBoneChain& Chain : Mesh->ModifyBoneChains)
		{
			YurayuPhysicsDebugDraw::DrawBones(&PDI, Chain.BoneArray, Component);
		}
		for (const FModifyBoneChain& Chain : Mesh->ModifyBoneChains)
		{
			YurayuPhysicsDebugDraw::DrawAngleLimits(&PDI, Chain.BoneArray, Component);
		}
		YurayuPhysicsDebugDraw::DrawHorizontalLocks(&PDI, *Mesh, Component, FRuntimeBones(Runner));
	}
}

bool SamePrimitive(const FPrimitive& A, const FPrimitive& B)
{
	if (A.Kind != B.Kind || A.Color != B.Color || A.Size != B.Size || A.DepthPriorityGroup != B.DepthPriorityGroup ||
	    A.Material != B.Material || A.Vertices.Num() != B.Vertices.Num())
	{
		return false;
	}
	for (int32 Index = 0; Index < A.Vertices.Num(); ++Index)
	{
		if (!A.Vertices[Index].Equals(B.Vertices[Index], 0.0f))
		{
			return false;
		}
	}
	return true;
}
} // namespace

class EditorDrawingTest : public FHostTest
{
};

TEST_F(EditorDrawingTest, ADemoPictureFrameShowsThePrimitivesTheEditorDrawsForThatFrame)
{
	FScene Scene = LoadScene(std::make_shared<const FJsonDocument>(FJsonDocument::Parse(DumpJson(MakeDemoScene(), true), "demo.json")));
	constexpr int32 Wanted = 45;
	FRecordingDrawInterface Picture(nullptr);
	FRecordingDrawInterface Editor(nullptr);
	int32 Bones = 0;
	std::vector<FFrameSnapshot> Snapshots;
	PlayScene(
		Scene,
		[&](const FSceneRunner& Runner, int32 Frame) {
			if (Frame != Wanted)
			{
				return;
			}
			Snapshots.push_back(TakeSnapshot(Runner, Frame));
			DrawFrame(Picture, Snapshots.back(), GetViewAxes(EDrawView::Side));
			for (const FSceneNode& Node : Runner.GetScene().Nodes)
			{
				DrawAsTheEditor(Editor, Node, Runner);
			}
			for (const FNodeSnapshot& Node : Snapshots.back().Nodes)
			{
				for (const TArray<FYurayuPhysicsModifyBone>& Chain : Node.Chains)
				{
					Bones += Chain.Num();
				}
			}
		},
		Wanted);
	ASSERT_EQ(Snapshots.size(), 1u);

	const TArray<FPrimitive>& Shown = Picture.GetPrimitives();
	const TArray<FPrimitive>& Expected = Editor.GetPrimitives();
	ASSERT_GT(Expected.Num(), 500);
	ASSERT_GT(Shown.Num(), Expected.Num());
	// The host's own part comes first: the floor and the animated pose.
	const int32 HostPart = Shown.Num() - Expected.Num();
	for (int32 Index = 0; Index < Expected.Num(); ++Index)
	{
		ASSERT_TRUE(SamePrimitive(Shown[HostPart + Index], Expected[Index])) << "primitive " << Index << " of the editor's";
	}
	bool bLimits = false;
	bool bLocks = false;
	for (const FPrimitive& Primitive : Expected)
	{
		bLimits = bLimits || Primitive.Material == YurayuPhysicsDebugDraw::GetLimitMaterial();
		bLocks = bLocks || (Primitive.Kind == FPrimitive::EKind::Line && Primitive.Color == FLinearColor(0.0f, 0.0f, 1.0f, 1.0f) &&
		                    Primitive.Size == 0.5f);
	}
	EXPECT_TRUE(bLimits);
	EXPECT_TRUE(bLocks);

	// The saved picture draws that list and one length-rate label per simulated bone; only solids
	// seen exactly edge-on (no area and no outline) leave nothing on the page.
	int32 Solids = 0;
	for (const FPrimitive& Primitive : Shown)
	{
		Solids += Primitive.Kind == FPrimitive::EKind::Mesh ? 1 : 0;
	}
	const int32 Drawn = DrawContactSheet(Snapshots, EDrawView::Side, "frame", Path("frame.png").string());
	EXPECT_LE(Drawn, Shown.Num() + Bones) << Bones << " bones, " << Solids << " solids";
	EXPECT_GE(Drawn, Shown.Num() - Solids + Bones);
	EXPECT_TRUE(std::filesystem::exists(Path("frame.png")));
}
