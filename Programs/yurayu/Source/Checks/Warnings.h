// Warnings about likely mistakes in a configuration: things the nodes accept and run, but that
// seldom do what the user meant. They are printed as "yurayu: warning: ..." on standard error and
// the run goes on; with --strict the command fails (exit status 1) once the run is over, before it
// writes anything.
#pragma once

#include "CoreMinimal.h"
#include "AnimNode_YurayuPhysics.h"

#include <set>
#include <string>
#include <vector>

class FAnimHostRuntime;

namespace Yurayu
{
class FSceneNode;

class FWarnings
{
public:
	explicit FWarnings(bool bInStrict = false) : bStrict(bInStrict) {}

	/** Prints the warning the first time this text (or, when given, this key) comes; repeats are
	 *  dropped. */
	void Warn(const std::string& Message, const std::string& Key = std::string());
	int32 Num() const { return int32(Given.size()); }
	/** With --strict, throws FInputError when any warning was given. */
	void ThrowIfStrict() const;

private:
	bool bStrict;
	std::set<std::string> Given;
};

/**
 * Looks at the nodes after a frame that the runtime has just played: settings outside the range the
 * node clamps them to, mesh chains that share bones, locks that name bones outside the chains, a
 * BoneForwardAxis that points away from the child bone for most bones of a chain, and limits whose
 * driving bone is not among the required bones (the level of detail) of this frame. Source names
 * the configuration in the messages. Call it after every frame: the bone checks run once the nodes
 * have collected their bones, the level-of-detail check in every frame.
 */
class FNodeChecks
{
public:
	FNodeChecks(std::string InSource, FWarnings& InWarnings) : Source(std::move(InSource)), Warnings(InWarnings) {}

	void CheckFrame(const FAnimHostRuntime& Runtime, const std::vector<FSceneNode>& Nodes, int32 Frame);

private:
	std::string Source;
	FWarnings& Warnings;
	std::vector<bool> BonesChecked; // per node
};

/** The unit vector of a forward axis, in the bone's own axes. */
FVector GetForwardAxisVector(EBoneForwardAxis Axis);
/** "X_Positive" and so on, as configurations spell the axis. */
std::string GetForwardAxisName(EBoneForwardAxis Axis);
/** The axis that best fits directions from bones to their children, each given in its bone's own
 *  axes (any length): the one with the largest summed cosine. X_Positive for no directions. */
EBoneForwardAxis FitForwardAxis(const std::vector<FVector>& LocalDirections);
} // namespace Yurayu
