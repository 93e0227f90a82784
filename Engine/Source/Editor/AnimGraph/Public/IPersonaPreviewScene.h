// The preview scene of an animation editor: the skeletal mesh component that runs the edited
// blueprint's instance, and the actor last clicked in the viewport.
#pragma once

#include "CoreMinimal.h"
#include "PreviewScene.h"

class AActor;
class USkeletalMeshComponent;

class ANIMGRAPH_API IPersonaPreviewScene : public FPreviewScene
{
public:
	virtual USkeletalMeshComponent* GetPreviewMeshComponent() const { return PreviewMeshComponent; }
	virtual void SetPreviewMeshComponent(USkeletalMeshComponent* InComponent) { PreviewMeshComponent = InComponent; }

	virtual AActor* GetSelectedActor() const { return SelectedActor; }
	virtual void SetSelectedActor(AActor* InActor) { SelectedActor = InActor; }

private:
	USkeletalMeshComponent* PreviewMeshComponent = nullptr;
	AActor* SelectedActor = nullptr;
};
