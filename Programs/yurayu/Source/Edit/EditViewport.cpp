/*
 * Turns a page's clicks, keys and widget drags into calls on one animation-node edit mode, and
 * what is drawn back into JSON. SelectNode decides which mode is entered; GetMode then finds it by
 * ActiveModeId, and without one no input is passed on. Draw rebuilds Proxies, and Click takes the
 * ids of that latest draw. A drag runs from StartTracking over Delta to EndTracking, and leaving
 * the mode ends it first. Suspend and Resume bracket a replacement of the running nodes.
 */
#include "Edit/EditViewport.h"

#include "AnimGraphNode_SkeletalControlBase.h"
#include "BoneControllers/AnimNode_SkeletalControlBase.h"
#include "Engine/SkeletalMesh.h"
#include "ReferenceSkeleton.h"
#include "Animation/DebugSkelMeshComponent.h"
#include "Edit/EditPreview.h"
#include "Editor.h"
#include "EditorModeRegistry.h"
#include "Engine/Engine.h"
#include "IAnimNodeEditMode.h"
#include "InputCoreTypes.h"
#include "Modules/ModuleManager.h"
#include "RecordingCanvas.h"
#include "RecordingDrawInterface.h"
#include "Scene/Scene.h"

#include <algorithm>

namespace Yurayu
{
namespace
{
const FLinearColor AnimatedBoneColor(0.55f, 0.56f, 0.6f, 1.0f);

nlohmann::json ColorJson(const FLinearColor& Color)
{
	return {Color.R, Color.G, Color.B, Color.A};
}

nlohmann::json VectorJson(const FVector& V)
{
	return {V.X, V.Y, V.Z};
}

EAxisList::Type ParseAxis(const std::string& Axis)
{
	int32 Bits = EAxisList::None;
	for (const char Letter : Axis)
	{
		Bits |= Letter == 'X' ? EAxisList::X : Letter == 'Y' ? EAxisList::Y : Letter == 'Z' ? EAxisList::Z : 0;
	}
	return static_cast<EAxisList::Type>(Bits);
}

const char* WidgetModeName(FWidget::EWidgetMode Mode)
{
	switch (Mode)
	{
	case FWidget::WM_Rotate: return "rotate";
	case FWidget::WM_Scale: return "scale";
	case FWidget::WM_None: return "none";
	default: return "translate";
	}
}
} // namespace

FEditViewport::FEditViewport(FEditPreview& InPreview) : Preview(InPreview), Editor(std::make_unique<UEditorEngine>())
{
	// Set before the module below is loaded, so that its start-up code can already find the editor
	// through the engine's globals.
	GEditor = Editor.get();
	GEngine = Editor.get();
	// The editor module registers the collision edit modes when it starts.
	FModuleManager::Get().LoadModule(FName("YurayuPhysicsEd"));
	PreviewScene.SetPreviewMeshComponent(Preview.GetPreviewComponent());
	ModeTools.SetPreviewScene(&PreviewScene);
	View.SizeX = 800;
	View.SizeY = 600;
}

FEditViewport::~FEditViewport()
{
	// The modes go while the engine, its globals and the preview scene still exist; the members
	// are destroyed only after this body.
	ModeTools.DeactivateAllModes();
	Proxies.clear();
	if (GEditor == Editor.get())
	{
		GEditor = nullptr;
		GEngine = nullptr;
	}
}

void FEditViewport::SetView(int32 Width, int32 Height, const std::vector<double>& ViewProjection)
{
	View.SizeX = std::max(1, Width);
	View.SizeY = std::max(1, Height);
	// Assigned in place: Client was built with the address of this member, which stays the same.
	Viewport = FViewport(FIntPoint(View.SizeX, View.SizeY));
	if (ViewProjection.size() == 16)
	{
		for (int32 Row = 0; Row < 4; ++Row)
		{
			for (int32 Column = 0; Column < 4; ++Column)
			{
				View.ViewProjectionMatrix.M[Row][Column] = static_cast<float>(ViewProjection[size_t(Row * 4 + Column)]);
			}
		}
	}
}

IAnimNodeEditMode* FEditViewport::GetMode() const
{
	FEdMode* Mode = ActiveModeId == NAME_None ? nullptr : ModeTools.GetActiveMode(ActiveModeId);
	// The cast relies on ActiveModeId coming from a graph node's GetEditorMode, which has to name
	// an IAnimNodeEditMode; a null pointer stays null.
	return static_cast<IAnimNodeEditMode*>(Mode);
}

// An index outside the graph nodes, such as -1, leaves the active mode and selects nothing. A
// valid one is used for both the preview's graph nodes and Scene.Nodes, so the two lists must
// match in order.
void FEditViewport::SelectNode(int32 NodeIndex, const FScene& Scene)
{
	if (IAnimNodeEditMode* Mode = GetMode())
	{
		// A drag still held closes its undo step with the mode that opened it: left open, the
		// transaction would take in every later change and no undo could run.
		if (bTracking)
		{
			EndTracking();
		}
		Mode->ExitMode();
		ModeTools.DeactivateMode(ActiveModeId);
	}
	// Cleared only now, because EndTracking above looks the mode up by this id.
	ActiveModeId = NAME_None;
	SelectedNode = -1;
	if (NodeIndex < 0 || NodeIndex >= static_cast<int32>(Preview.GetGraphNodes().size()))
	{
		return;
	}
	UAnimGraphNode_Base* GraphNode = Preview.GetGraphNodes()[size_t(NodeIndex)];
	ActiveModeId = GraphNode->GetEditorMode();
	ModeTools.ActivateMode(ActiveModeId);
	SelectedNode = NodeIndex;
	if (IAnimNodeEditMode* Mode = GetMode())
	{
		Mode->EnterMode(GraphNode, &Scene.Nodes[size_t(NodeIndex)].GetNode());
	}
}

// Leaves ActiveModeId, SelectedNode and the mode tools as they are, so that Resume can enter the
// same mode again. A held drag ends here and does not continue after Resume.
void FEditViewport::Suspend()
{
	if (IAnimNodeEditMode* Mode = GetMode())
	{
		if (bTracking)
		{
			EndTracking();
		}
		Mode->ExitMode();
	}
}

// The selected node must sit at the same index in the new scene and in the preview's graph nodes.
void FEditViewport::Resume(const FScene& Scene)
{
	if (IAnimNodeEditMode* Mode = GetMode())
	{
		Mode->EnterMode(Preview.GetGraphNodes()[size_t(SelectedNode)], &Scene.Nodes[size_t(SelectedNode)].GetNode());
	}
}

nlohmann::json FEditViewport::Draw(int64 KnownGeometry)
{
	FRecordingDrawInterface PDI(&View);
	UDebugSkelMeshComponent* Component = Preview.GetPreviewComponent();

	// The character's animated skeleton, as the viewport draws the preview mesh's bones.
	const TArray<FTransform>& Pose = Component->GetComponentSpaceTransforms();
	const FReferenceSkeleton& Skeleton = Component->SkeletalMesh->GetRefSkeleton();
	const FTransform& ToWorld = Component->GetComponentTransform();
	for (int32 Bone = 1; Bone < Pose.Num() && Bone < Skeleton.GetNum(); ++Bone)
	{
		const int32 Parent = Skeleton.GetParentIndex(Bone);
		if (Parent != INDEX_NONE)
		{
			PDI.DrawLine(ToWorld.TransformPosition(Pose[Parent].GetLocation()), ToWorld.TransformPosition(Pose[Bone].GetLocation()),
			             AnimatedBoneColor, SDPG_World, 0.5f);
		}
	}
	for (UAnimGraphNode_SkeletalControlBase* GraphNode : Preview.GetGraphNodes())
	{
		GraphNode->Draw(&PDI, Component);
	}
	FRecordingCanvas Canvas;
	IAnimNodeEditMode* Mode = GetMode();
	if (Mode != nullptr)
	{
		Mode->Render(&View, &Viewport, &PDI);
		Mode->DrawHUD(&Client, &Viewport, &View, &Canvas);
	}
	for (UAnimGraphNode_SkeletalControlBase* GraphNode : Preview.GetGraphNodes())
	{
		GraphNode->DrawCanvas(Viewport, View, Canvas, Component);
	}

	// Ids of the previous draw end here. Each distinct proxy gets one id, its place in Proxies
	// plus 1, and 0 stands for none: primitives with proxies A, none, B, A get 1, 0, 2, 1.
	Proxies.clear();
	std::vector<int32> ProxyIds;
	ProxyIds.reserve(size_t(PDI.GetPrimitives().Num()));
	for (const FRecordingDrawInterface::FPrimitive& Primitive : PDI.GetPrimitives())
	{
		int32 ProxyId = 0;
		if (HHitProxy* Proxy = Primitive.HitProxy.GetReference())
		{
			const auto Found = std::find_if(Proxies.begin(), Proxies.end(), [Proxy](const TRefCountPtr<HHitProxy>& Known) { return Known.GetReference() == Proxy; });
			// Computed before push_back, which can invalidate Found. For a new proxy Found is the
			// end, so the id is the old size plus 1, the place it is about to take.
			ProxyId = static_cast<int32>(Found - Proxies.begin()) + 1;
			if (Found == Proxies.end())
			{
				// The counted reference keeps the proxy alive once PDI is gone at the end of this
				// call.
				Proxies.push_back(Primitive.HitProxy);
			}
		}
		ProxyIds.push_back(ProxyId);
	}
	nlohmann::json List = Writer.Write(PDI.GetPrimitives(), ProxyIds, KnownGeometry);
	nlohmann::json Texts = nlohmann::json::array();
	for (const FRecordingCanvas::FTextItem& Text : Canvas.GetTexts())
	{
		Texts.push_back({{"x", Text.X}, {"y", Text.Y}, {"text", std::string(*Text.String)}, {"color", ColorJson(Text.Color)}, {"shadow", Text.bShadow}});
	}
	nlohmann::json Widget = {{"visible", false}};
	if (Mode != nullptr)
	{
		Widget = {{"visible", Mode->ShouldDrawWidget()},
		          {"location", VectorJson(Mode->GetWidgetLocation())},
		          {"mode", WidgetModeName(ModeTools.GetWidgetMode())},
		          {"space", ModeTools.GetCoordSystem() == COORD_World ? "world" : "local"}};
	}
	List["texts"] = std::move(Texts);
	List["widget"] = std::move(Widget);
	List["selectedNode"] = SelectedNode;
	return List;
}

bool FEditViewport::Click(int32 ProxyId, int32 X, int32 Y, bool bRightButton)
{
	IAnimNodeEditMode* Mode = GetMode();
	if (Mode == nullptr)
	{
		return false;
	}
	// An id of 0 or one past the list becomes a null hit, and the mode still gets the click, so it
	// can tell a click on empty space.
	HHitProxy* Hit = ProxyId >= 1 && ProxyId <= static_cast<int32>(Proxies.size()) ? Proxies[size_t(ProxyId - 1)].GetReference() : nullptr;
	const FViewportClick Click(&View, &Client, bRightButton ? EKeys::RightMouseButton : EKeys::LeftMouseButton, IE_Released, X, Y);
	return Mode->HandleClick(&Client, Hit, Click);
}

bool FEditViewport::Key(const std::string& KeyName)
{
	IAnimNodeEditMode* Mode = GetMode();
	return Mode != nullptr && Mode->InputKey(&Client, &Viewport, FKey(FName(KeyName.c_str())), IE_Pressed);
}

void FEditViewport::StartTracking(const std::string& Axis)
{
	IAnimNodeEditMode* Mode = GetMode();
	if (Mode == nullptr || bTracking)
	{
		return;
	}
	Client.SetCurrentWidgetAxis(ParseAxis(Axis));
	Mode->StartTracking(&Client, &Viewport);
	bTracking = true;
}

void FEditViewport::Delta(FVector Drag, FRotator Rotation, FVector Scale)
{
	IAnimNodeEditMode* Mode = GetMode();
	if (Mode != nullptr && bTracking)
	{
		Mode->InputDelta(&Client, &Viewport, Drag, Rotation, Scale);
	}
}

void FEditViewport::EndTracking()
{
	IAnimNodeEditMode* Mode = GetMode();
	if (Mode != nullptr && bTracking)
	{
		Mode->EndTracking(&Client, &Viewport);
	}
	// The axis is cleared after the mode has finished the drag. Both resets happen even without a
	// mode, so that a later StartTracking is not refused.
	Client.SetCurrentWidgetAxis(EAxisList::None);
	bTracking = false;
}

void FEditViewport::SetWidgetMode(const std::string& Mode)
{
	const FWidget::EWidgetMode Wanted = Mode == "rotate" ? FWidget::WM_Rotate : Mode == "scale" ? FWidget::WM_Scale : FWidget::WM_Translate;
	if (IAnimNodeEditMode* Active = GetMode())
	{
		// The mode may refuse; the mode tools, whose value Draw reports, then keep the old one.
		if (Active->SetWidgetMode(Wanted))
		{
			ModeTools.SetWidgetMode(Wanted);
		}
	}
}

bool FEditViewport::Undo()
{
	return Editor->UndoTransaction();
}

bool FEditViewport::Redo()
{
	return Editor->RedoTransaction();
}
} // namespace Yurayu
