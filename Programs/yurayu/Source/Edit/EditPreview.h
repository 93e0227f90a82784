// The scene as the animation editor holds it: a skeleton asset and a mesh made from the scene's
// skeleton, an animation blueprint with one graph node per scene node (its template holding the
// node's settings), the class that compiling it gives, and the preview component with an instance
// of that class. The scene's nodes are pointed at the instance's nodes, so the frames the scene
// runner plays drive the very nodes the editor's debug drawing and edit modes find through the
// preview (one evaluator: the runner's host runtime).
#pragma once

#include "CoreMinimal.h"

#include <vector>

class UAnimBlueprint;
class UAnimBlueprintGeneratedClass;
class UAnimGraphNode_SkeletalControlBase;
class UDebugSkelMeshComponent;
class USkeletalMesh;
class USkeleton;
class FProperty;

namespace Yurayu
{
class FScene;
class FSceneRunner;

class FEditPreview
{
public:
	/** Builds the blueprint from the scene's nodes (templates copied from them) and compiles it. */
	explicit FEditPreview(FScene& Scene);
	~FEditPreview();
	FEditPreview(const FEditPreview&) = delete;
	FEditPreview& operator=(const FEditPreview&) = delete;

	/**
	 * Compiles the templates into a new class, gives the preview a new instance of it (the old
	 * instance and its class go) and points the scene's nodes at the instance's nodes (fresh, at
	 * rest). Call before a new runner plays the scene from its first frame.
	 */
	void Restart(FScene& Scene);
	/** After the runner played a frame: the preview component shows its pose where it placed the component. */
	void ShowFrame(const FSceneRunner& Runner);

	/** Copies one property's value from the scene's node (as the scene file now says) into the
	 *  template, and tells the graph node, as a details-panel edit does. */
	void SetTemplateProperty(int32 NodeIndex, const FScene& Scene, const FProperty* Property);

	UDebugSkelMeshComponent* GetPreviewComponent() const { return Preview; }
	UAnimBlueprint* GetBlueprint() const { return Blueprint; }
	UAnimBlueprintGeneratedClass* GetClass() const { return Class; }
	const std::vector<UAnimGraphNode_SkeletalControlBase*>& GetGraphNodes() const { return GraphNodes; }
	/** The template of a graph node: its Node property's value. */
	void* GetTemplate(int32 NodeIndex) const;

private:
	/** Destroys a compiled class that no instance uses any more, with its defaults object. */
	static void ReleaseClass(UAnimBlueprintGeneratedClass* Compiled);

	USkeleton* Skeleton = nullptr;
	USkeletalMesh* Mesh = nullptr;
	UAnimBlueprint* Blueprint = nullptr;
	UAnimBlueprintGeneratedClass* Class = nullptr;
	UDebugSkelMeshComponent* Preview = nullptr;
	std::vector<UAnimGraphNode_SkeletalControlBase*> GraphNodes;
};
} // namespace Yurayu
