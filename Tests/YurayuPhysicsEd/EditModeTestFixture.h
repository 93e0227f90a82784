// An editor session around one compiled animation blueprint, as the animation editor holds it:
// the preview component running the blueprint's instance on its worker thread, the preview scene,
// the asset editor's mode tools, a viewport with its client and a view of the character from the
// front, and the collision edit mode of the selected graph node, entered with the running node.
#pragma once

#include "EditorTestFixture.h"

#include "AnimGraphNode_YurayuMeshPhysics.h"
#include "AnimGraphNode_YurayuPhysics.h"
#include "Animation/DebugSkelMeshComponent.h"
#include "AssetEditorModeManager.h"
#include "Editor.h"
#include "EditorViewportClient.h"
#include "IPersonaPreviewScene.h"
#include "RecordingCanvas.h"
#include "RecordingDrawInterface.h"
#include "SceneView.h"
#include "UObject/Package.h"
#include "YurayuMeshPhysicsEditMode.h"
#include "YurayuPhysicsEditMode.h"
#include "YurayuPhysicsLimitsDataAsset.h"
#include "YurayuPhysicsRunningNode.h"

#include <memory>

namespace YurayuPhysicsEdTest
{
constexpr float FrameTime = 1.0f / 60.0f;

/**
 * An orthographic view from the front (the viewer stands at +X looking down -X, +Z up, world -Y
 * to the right): 800 x 600 pixels over 160 x 120 cm centred at (0, 0, 130), the character's chest.
 */
inline FSceneView MakeFrontView()
{
	FSceneView View;
	View.SizeX = 800;
	View.SizeY = 600;
	const float HalfWidth = 80.0f;
	const float HalfHeight = 60.0f;
	const FVector Centre(0.0f, 0.0f, 130.0f);
	// Row vectors: clip = (x, y, z, 1) * M. Depth grows away from the viewer, within [0, 1] for x in [-500, 500].
	View.ViewProjectionMatrix = FMatrix(FPlane(0.0f, 0.0f, -0.001f, 0.0f), FPlane(-1.0f / HalfWidth, 0.0f, 0.0f, 0.0f),
	                                    FPlane(0.0f, 1.0f / HalfHeight, 0.0f, 0.0f),
	                                    FPlane(0.0f, -Centre.Z / HalfHeight, 0.5f, 1.0f));
	return View;
}

/** Pixel of a world position in the view. */
inline FIntPoint PixelOf(const FSceneView& View, const FVector& World)
{
	const FPlane P = View.Project(World);
	return FIntPoint(static_cast<int32>((P.X + 1.0f) * 0.5f * View.SizeX), static_cast<int32>((1.0f - P.Y) * 0.5f * View.SizeY));
}

/** A data asset in a package of its own, as a saved asset. */
inline UYurayuPhysicsLimitsDataAsset* NewLimitsAsset()
{
	static int32 Counter = 0;
	UPackage* Package = CreatePackage(*FString::Printf("/Game/EditModeTest/Limits_%d", Counter++));
	return NewObject<UYurayuPhysicsLimitsDataAsset>(Package, FName(TEXT("Limits")));
}

template <typename LimitType>
LimitType MakeLimit(const TCHAR* Bone, const FVector& Offset)
{
	LimitType Limit;
	Limit.DrivingBone = FBoneReference(Bone != nullptr ? FName(Bone) : FName());
	Limit.OffsetLocation = Offset;
	return Limit;
}

/**
 * The single-tree node of the hair_l chain with, in each array, a limit that is drawn and one
 * that is not: spheres on the head (radius 6) and radius 0; capsules on spine_03 (radius 3,
 * length 10) and length 0; a plane without a driving bone. Its data asset holds a sphere on the
 * pelvis and a capsule on the head.
 */
inline void SetUpSingleTreeNode(UAnimGraphNode_YurayuPhysics& GraphNode, UYurayuPhysicsLimitsDataAsset* Asset)
{
	FAnimNode_YurayuPhysics& Node = GraphNode.Node;
	Node.RootBone = FBoneReference(FName("hair_l"));
	Node.PhysicsSettings.LimitAngle = 30.0f;
	FSphericalLimit Sphere = MakeLimit<FSphericalLimit>(TEXT("head"), FVector(0.0f, 0.0f, 8.0f));
	Sphere.Radius = 6.0f;
	Node.SphericalLimits.Add(Sphere);
	FSphericalLimit Flat = MakeLimit<FSphericalLimit>(TEXT("head"), FVector(0.0f, 30.0f, 0.0f));
	Flat.Radius = 0.0f;
	Node.SphericalLimits.Add(Flat);
	FCapsuleLimit Capsule = MakeLimit<FCapsuleLimit>(TEXT("spine_03"), FVector(0.0f, -20.0f, 0.0f));
	Capsule.Radius = 3.0f;
	Capsule.Length = 10.0f;
	Node.CapsuleLimits.Add(Capsule);
	FCapsuleLimit Short = MakeLimit<FCapsuleLimit>(TEXT("spine_03"), FVector(0.0f, 20.0f, 0.0f));
	Short.Radius = 3.0f;
	Short.Length = 0.0f;
	Node.CapsuleLimits.Add(Short);
	FPlanarLimit Plane = MakeLimit<FPlanarLimit>(nullptr, FVector(0.0f, 0.0f, 70.0f));
	Node.PlanarLimits.Add(Plane);
	if (Asset != nullptr)
	{
		FSphericalLimitData SphereRecord;
		SphereRecord.DrivingBoneName = FName("pelvis");
		SphereRecord.OffsetLocation = FVector(0.0f, -30.0f, 0.0f);
		SphereRecord.Radius = 4.0f;
		Asset->SphericalLimitsData.Add(SphereRecord);
		FCapsuleLimitData CapsuleRecord;
		CapsuleRecord.DrivingBoneName = FName("head");
		CapsuleRecord.OffsetLocation = FVector(0.0f, 30.0f, 5.0f);
		CapsuleRecord.Radius = 2.0f;
		CapsuleRecord.Length = 6.0f;
		Asset->CapsuleLimitsData.Add(CapsuleRecord);
		FProperty* Property = UYurayuPhysicsLimitsDataAsset::StaticClass()->FindPropertyByName(FName("SphericalLimitsData"));
		FPropertyChangedEvent Event(Property, EPropertyChangeType::ValueSet);
		Event.SetActiveMemberProperty(Property);
		Asset->PostEditChangeProperty(Event);
		Property = UYurayuPhysicsLimitsDataAsset::StaticClass()->FindPropertyByName(FName("CapsuleLimitsData"));
		FPropertyChangedEvent CapsuleEvent(Property, EPropertyChangeType::ValueSet);
		CapsuleEvent.SetActiveMemberProperty(Property);
		Asset->PostEditChangeProperty(CapsuleEvent);
		Node.LimitsDataAsset = Asset;
	}
}

/** The mesh node of the two hair chains with a sphere on the head and a capsule on spine_03. */
inline void SetUpMeshNode(UAnimGraphNode_YurayuMeshPhysics& GraphNode)
{
	FAnimNode_YurayuMeshPhysics& Node = GraphNode.Node;
	for (const TCHAR* Root : {TEXT("hair_l"), TEXT("hair_r")})
	{
		FBoneChain Chain;
		Chain.ChainRoot = FBoneReference(FName(Root));
		Node.BoneChains.Add(Chain);
	}
	FSphericalLimit Sphere = MakeLimit<FSphericalLimit>(TEXT("head"), FVector(0.0f, 0.0f, 8.0f));
	Sphere.Radius = 6.0f;
	Node.SphericalLimits.Add(Sphere);
	FCapsuleLimit Capsule = MakeLimit<FCapsuleLimit>(TEXT("spine_03"), FVector(0.0f, -20.0f, 0.0f));
	Capsule.Radius = 3.0f;
	Capsule.Length = 10.0f;
	Node.CapsuleLimits.Add(Capsule);
}

/** An editor session with one graph node of type GraphNodeType selected in its edit mode. */
template <typename GraphNodeType, typename ModeType, typename RuntimeNodeType>
class TEditSession
{
public:
	TEditSession()
	{
		Editor = std::make_unique<UEditorEngine>();
		GEditor = Editor.get();
		GEngine = Editor.get();
		Character = NewCharacter();
		Blueprint = NewAnimBlueprint(Character.Skeleton);
		GraphNode = AddGraphNode<GraphNodeType>(Blueprint);
	}

	~TEditSession()
	{
		if (Mode)
		{
			Mode->ExitMode();
		}
		if (Preview != nullptr)
		{
			Preview->HandleExistingParallelEvaluationTask(true, true);
			Preview->ConditionalBeginDestroy();
		}
		Editor.reset();
	}

	/** Compiles, starts the preview and runs Frames frames (the last one completed), then enters the mode. */
	void Start(int32 Frames = 3)
	{
		FCompilerResultsLog Results;
		Compile(Blueprint, Results);
		Preview = NewObject<UDebugSkelMeshComponent>();
		Preview->SetSkeletalMesh(Character.Mesh);
		Preview->SetAnimInstanceClass(Blueprint->GetAnimBlueprintGeneratedClass());
		Scene.SetPreviewMeshComponent(Preview);
		ModeTools.SetPreviewScene(&Scene);
		Tick(Frames);
		Running = YurayuPhysicsEd::FindRunningNode<RuntimeNodeType>(GraphNode, Preview);
		ASSERT_NE(Running, nullptr);
		Mode = MakeShareable(new ModeType());
		Mode->Owner = &ModeTools;
		Mode->EnterMode(GraphNode, Running);
	}

	/** Frames more frames, each handed to the worker; the last one is completed before returning. */
	void Tick(int32 Frames)
	{
		for (int32 Frame = 0; Frame < Frames; ++Frame)
		{
			Preview->TickAnimation(FrameTime, false);
		}
		Preview->HandleExistingParallelEvaluationTask(true, true);
	}

	/** Draws the viewport's scene pass into a fresh recording interface, as the viewport does. */
	FRecordingDrawInterface& Render()
	{
		PDI = std::make_unique<FRecordingDrawInterface>(&View);
		Mode->Render(&View, &Viewport, PDI.get());
		return *PDI;
	}

	/** Draws the HUD pass into a fresh recording canvas. */
	FRecordingCanvas& DrawHUD(float DPIScale = 1.0f)
	{
		Canvas = std::make_unique<FRecordingCanvas>(DPIScale);
		Mode->DrawHUD(&Client, &Viewport, &View, Canvas.get());
		return *Canvas;
	}

	/** A left click at a pixel: what the last Render drew there is handed to the mode. */
	bool ClickAt(FIntPoint Pixel)
	{
		if (!PDI)
		{
			Render();
		}
		HHitProxy* Hit = PDI->GetHitProxy(Pixel.X, Pixel.Y);
		const FViewportClick Click(&View, &Client, EKeys::LeftMouseButton, IE_Released, Pixel.X, Pixel.Y);
		return Mode->HandleClick(&Client, Hit, Click);
	}

	/** Renders and clicks the centre of a limit. */
	bool ClickLimit(const FCollisionLimitBase& Limit)
	{
		Render();
		return ClickAt(PixelOf(View, Preview->GetComponentTransform().TransformPosition(Limit.Location)));
	}

	bool PressKey(const FKey& Key) { return Mode->InputKey(&Client, &Viewport, Key, IE_Pressed); }

	/** One widget drag of one step along the X axis of the widget. */
	void Drag(FVector Translation, FRotator Rotation, FVector Scale)
	{
		Mode->StartTracking(&Client, &Viewport);
		Client.SetCurrentWidgetAxis(EAxisList::X);
		Mode->InputDelta(&Client, &Viewport, Translation, Rotation, Scale);
		Client.SetCurrentWidgetAxis(EAxisList::None);
		Mode->EndTracking(&Client, &Viewport);
	}

	std::unique_ptr<UEditorEngine> Editor;
	FCharacter Character;
	UAnimBlueprint* Blueprint = nullptr;
	GraphNodeType* GraphNode = nullptr;
	UDebugSkelMeshComponent* Preview = nullptr;
	RuntimeNodeType* Running = nullptr;
	IPersonaPreviewScene Scene;
	FAssetEditorModeManager ModeTools;
	FViewport Viewport{FIntPoint(800, 600)};
	FEditorViewportClient Client{&ModeTools, &Viewport};
	FSceneView View = MakeFrontView();
	TSharedPtr<ModeType> Mode;
	std::unique_ptr<FRecordingDrawInterface> PDI;
	std::unique_ptr<FRecordingCanvas> Canvas;
};

using FSingleTreeSession = TEditSession<UAnimGraphNode_YurayuPhysics, FYurayuPhysicsEditMode, FAnimNode_YurayuPhysics>;
using FMeshSession = TEditSession<UAnimGraphNode_YurayuMeshPhysics, FYurayuMeshPhysicsEditMode, FAnimNode_YurayuMeshPhysics>;
} // namespace YurayuPhysicsEdTest
