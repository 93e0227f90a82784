// Poses: one transform per required bone, in local space (FCompactPose) or with component-space
// transforms derived on demand (FCSPose).
#pragma once

#include "CoreMinimal.h"
#include "BoneIndices.h"
#include "BoneContainer.h"
#include "Animation/AnimTypes.h"

#include <cstring>

/** Walks the compact indices 0 .. N-1 of a pose, parents before children. */
struct FCompactPoseBoneIndexIterator
{
	int32 Index;

	explicit FCompactPoseBoneIndexIterator(int32 InIndex) : Index(InIndex) {}
	FCompactPoseBoneIndexIterator& operator++() { ++Index; return *this; }
	bool operator!=(const FCompactPoseBoneIndexIterator& Rhs) const { return Index != Rhs.Index; }
	FCompactPoseBoneIndex operator*() const { return FCompactPoseBoneIndex(Index); }
};

struct FCompactPoseBoneIndexRange
{
	int32 Num;

	explicit FCompactPoseBoneIndexRange(int32 InNum) : Num(InNum) {}
	FCompactPoseBoneIndexIterator begin() const { return FCompactPoseBoneIndexIterator(0); }
	FCompactPoseBoneIndexIterator end() const { return FCompactPoseBoneIndexIterator(Num); }
};

/**
 * Local transforms (relative to the parent bone) of the required bones of a bone container,
 * indexed by compact index. The container must outlive the pose.
 */
class FCompactPose
{
public:
	typedef FCompactPoseBoneIndex BoneIndexType;

	/** Binds the pose to a container and sizes it; the transforms are not reset. */
	void SetBoneContainer(const FBoneContainer* InBoneContainer)
	{
		check(InBoneContainer != nullptr && InBoneContainer->IsValid());
		BoneContainer = InBoneContainer;
		Bones.SetNum(InBoneContainer->GetCompactPoseNumBones(), false);
	}

	/** Every bone to its local reference transform. */
	void ResetToRefPose() { ResetToRefPose(GetBoneContainer()); }

	void ResetToRefPose(const FBoneContainer& RequiredBones)
	{
		const TArray<FTransform>& RefPose = RequiredBones.GetRefPoseCompactArray();
		check(RefPose.Num() == Bones.Num());
		for (int32 Index = 0; Index < Bones.Num(); ++Index)
		{
			Bones[Index] = RefPose[Index];
		}
	}

	/** Every bone to the identity. */
	void ResetToIdentity()
	{
		for (FTransform& Bone : Bones)
		{
			Bone = FTransform::Identity;
		}
	}

	bool IsValid() const { return BoneContainer != nullptr && BoneContainer->IsValid(); }
	int32 GetNumBones() const { return Bones.Num(); }
	bool IsValidIndex(const FCompactPoseBoneIndex& BoneIndex) const { return Bones.IsValidIndex(BoneIndex.GetInt()); }

	FTransform& operator[](const FCompactPoseBoneIndex& BoneIndex) { return Bones[BoneIndex.GetInt()]; }
	const FTransform& operator[](const FCompactPoseBoneIndex& BoneIndex) const { return Bones[BoneIndex.GetInt()]; }

	const FBoneContainer& GetBoneContainer() const
	{
		check(BoneContainer != nullptr);
		return *BoneContainer;
	}

	FCompactPoseBoneIndex GetParentBoneIndex(const FCompactPoseBoneIndex& BoneIndex) const
	{
		return GetBoneContainer().GetParentBoneIndex(BoneIndex);
	}

	const FTransform& GetRefPose(const FCompactPoseBoneIndex& BoneIndex) const
	{
		return GetBoneContainer().GetRefPoseTransform(BoneIndex);
	}

	const TArray<FTransform>& GetBones() const { return Bones; }

	FCompactPoseBoneIndexRange ForEachBoneIndex() const { return FCompactPoseBoneIndexRange(Bones.Num()); }

	void CopyBonesFrom(const FCompactPose& SrcPose)
	{
		BoneContainer = SrcPose.BoneContainer;
		Bones = SrcPose.Bones;
	}

	/** Every bone's local transform from InBones, one per bone in compact order; copies in one piece. */
	void CopyBonesFrom(const TArray<FTransform>& InBones)
	{
		checkf(InBones.Num() == Bones.Num(), "%d transforms for a pose of %d bones", InBones.Num(), Bones.Num());
		Bones = InBones;
	}

	void NormalizeRotations()
	{
		for (FTransform& Bone : Bones)
		{
			Bone.NormalizeRotation();
		}
	}

private:
	const FBoneContainer* BoneContainer = nullptr;
	TArray<FTransform> Bones;
};

/** A compact pose kept beyond one evaluation (this build has one pose storage, so it is the same type). */
typedef FCompactPose FCompactHeapPose;

/**
 * A pose whose component-space transforms are derived from its local transforms on demand:
 * a bone's component-space transform is its local transform followed by its parent's
 * component-space transform, and is cached until the bone or one of its ancestors changes.
 * Setting a bone's component-space transform rewrites its local transform against its
 * parent, so the bones below it keep their local transforms and move with it.
 */
template <class PoseType>
struct FCSPose
{
	typedef typename PoseType::BoneIndexType BoneIndexType;

	/** The reference pose of the container. */
	void InitPose(const FBoneContainer* InBoneContainer)
	{
		Pose.SetBoneContainer(InBoneContainer);
		Pose.ResetToRefPose();
		ResetComponentSpace();
	}

	/** The given local pose. */
	void InitPose(const PoseType& SrcPose)
	{
		Pose.CopyBonesFrom(SrcPose);
		ResetComponentSpace();
	}

	void InitPose(PoseType&& SrcPose)
	{
		Pose = MoveTemp(SrcPose);
		ResetComponentSpace();
	}

	/**
	 * A new local pose written in place by Fill(PoseType&), which must keep the pose's container
	 * and size: the same as InitPose with a pose built elsewhere, without building and copying it.
	 */
	template <typename FillType>
	void InitPoseInPlace(FillType&& Fill)
	{
		ResetComponentSpace();
		Fill(Pose);
	}

	/**
	 * This pose becomes a copy of Other, local and cached component-space transforms alike. The
	 * storage is reused once it is large enough, so copying a pose of steady size allocates nothing.
	 */
	void CopyPose(const FCSPose& Other)
	{
		Pose = Other.Pose;
		ComponentSpaceTransforms = Other.ComponentSpaceTransforms;
		ComponentSpaceFlags = Other.ComponentSpaceFlags;
		bAllCached = Other.bAllCached;
		Changed.SetNum(Pose.GetNumBones(), false);
	}

	/** The local transforms. */
	const PoseType& GetPose() const { return Pose; }

	/** Component-space transform of a bone, computed (with its ancestors) when not cached. */
	const FTransform& GetComponentSpaceTransform(BoneIndexType BoneIndex)
	{
		// Most calls find the transform cached; only the computation recurses, so this part inlines.
		const int32 Index = BoneIndex.GetInt();
		if (ComponentSpaceFlags[Index] != 0)
		{
			return ComponentSpaceTransforms[Index];
		}
		return CalculateComponentSpaceTransform(BoneIndex);
	}


	/**
	 * Every bone's component-space transform, those not cached computed first. They are composed
	 * depth by depth (FBoneContainer::GetCompactBonesByDepth), so that the products of one depth
	 * do not wait for one another as the products along one path would, and are made four at a
	 * time; each bone's parent is current by then, so the bits are those of composing on demand.
	 */
	const TArray<FTransform>& CalculateAllComponentSpaceTransforms()
	{
		if (!bAllCached)
		{
			ComposeByDepth<false>(nullptr);
		}
		return ComponentSpaceTransforms;
	}

	/**
	 * Every bone's component-space transform, in compact order, when all are cached (as after
	 * CalculateAllComponentSpaceTransforms, until a transform is set or the pose replaced); null
	 * otherwise. A reader of many bones then indexes the array instead of testing each bone's flag.
	 */
	const FTransform* GetAllCachedComponentSpaceTransforms() const
	{
		return bAllCached ? ComponentSpaceTransforms.GetData() : nullptr;
	}

	/**
	 * InitPose with new local transforms, one per bone in compact order, followed by
	 * CalculateAllComponentSpaceTransforms, in one pass: each bone's local transform is copied as
	 * it is composed, instead of the whole pose being copied first and read again. The same
	 * transforms, the same products.
	 */
	const TArray<FTransform>& InitPoseAndComposeAll(const TArray<FTransform>& InLocals)
	{
		checkf(InLocals.Num() == Pose.GetNumBones(), "%d transforms for a pose of %d bones", InLocals.Num(), Pose.GetNumBones());
#if YURAYU_TRANSFORM_SSE
		ComposeAllInFours(InLocals);
#else
		ResetComponentSpace();
		ComposeByDepth<true>(InLocals.GetData());
#endif
		return ComponentSpaceTransforms;
	}

	/** Gives a bone a new component-space transform; its descendants keep their local transforms. */
	void SetComponentSpaceTransform(BoneIndexType BoneIndex, const FTransform& NewTransform)
	{
		check(Pose.IsValidIndex(BoneIndex));
		const BoneIndexType ParentIndex = Pose.GetParentBoneIndex(BoneIndex);
		Pose[BoneIndex] = ParentIndex.IsValid()
			? NewTransform.GetRelativeTransform(GetComponentSpaceTransform(ParentIndex))
			: NewTransform;
		InvalidateDescendants(BoneIndex.GetInt());
		ComponentSpaceTransforms[BoneIndex.GetInt()] = NewTransform;
		ComponentSpaceFlags[BoneIndex.GetInt()] = 1;
	}

	/**
	 * Blends new component-space transforms into the pose. The list must be ordered by bone
	 * index (a bone listed twice takes the later entry). With Alpha 1 each listed bone takes its
	 * new transform; with a smaller Alpha its local transform moves that far toward the one that
	 * would give the new transform. Bones not listed keep their local transforms either way.
	 */
	void LocalBlendCSBoneTransforms(const TArray<FBoneTransform>& BoneTransforms, float Alpha)
	{
		const FBoneContainer& BoneContainer = Pose.GetBoneContainer();
		const int32 NumBones = Pose.GetNumBones();
		checkf(ComponentSpaceFlags.Num() == NumBones && ComponentSpaceTransforms.Num() == NumBones && Changed.Num() == NumBones &&
				BoneContainer.GetCompactParentIndices().Num() == NumBones && BoneContainer.GetCompactLastDescendantIndices().Num() == NumBones,
			"A component-space pose of %d bones with caches of %d, %d and %d", NumBones, ComponentSpaceFlags.Num(),
			ComponentSpaceTransforms.Num(), Changed.Num());
		const FBoneTransform* Entries = BoneTransforms.GetData();
		const int32 NumEntries = BoneTransforms.Num();
		const int32* LastDescendants = BoneContainer.GetCompactLastDescendantIndices().GetData();
		// Nothing outside the subtrees of the listed bones changes; the pass below stops at their
		// end. The list is dense when it holds every bone from its first one on, once each and in
		// order (a chain, a whole subtree); whether it ends with the last of their subtrees is
		// seen from Last below. A dense list, the common one, is recognised by its indices alone: it
		// is in range and sorted when its first and last entries are, and the ends of its subtrees
		// lie in one run of LastDescendants.
		int32 Last = INDEX_NONE;
		int32 NumDense = 0;
		if (NumEntries > 0 && Entries[0].BoneIndex.GetInt() >= 0 && Entries[0].BoneIndex.GetInt() < NumBones)
		{
			const int64 FirstBone = Entries[0].BoneIndex.GetInt();
			while (NumDense < NumEntries && Entries[NumDense].BoneIndex.GetInt() == FirstBone + NumDense)
			{
				++NumDense;
			}
		}
		const bool bDense = NumDense == NumEntries && NumEntries > 0 && static_cast<int64>(Entries[0].BoneIndex.GetInt()) + NumEntries <= NumBones;
		if (bDense)
		{
			const int32 DenseFirst = Entries[0].BoneIndex.GetInt();
			for (int32 Bone = DenseFirst; Bone < DenseFirst + NumEntries; ++Bone)
			{
				Last = FMath::Max(Last, LastDescendants[Bone]);
			}
		}
		else
		{
			for (int32 Index = 0; Index < NumEntries; ++Index)
			{
				const int32 Bone = Entries[Index].BoneIndex.GetInt();
				checkf(Bone >= 0 && Bone < NumBones, "Bone transform %d names bone %d of a pose of %d", Index, Bone, NumBones);
				checkf(Index == 0 || Entries[Index - 1].BoneIndex.GetInt() <= Bone,
					"Bone transforms must be sorted by bone index (%d follows %d)", Bone, Entries[Index - 1].BoneIndex.GetInt());
				Last = FMath::Max(Last, LastDescendants[Bone]);
			}
		}
		if (!(Alpha > ZeroAlpha) || NumEntries == 0)
		{
			return;
		}
		const bool bFullWeight = Alpha >= 1.0f - ZeroAlpha;

		// One pass in bone order from the first listed bone to the last bone of their subtrees: a
		// listed bone is rewritten against its parent, whose component-space transform is current
		// because parents come first (VisitBlendRange). The indices met are the listed ones
		// (checked above), their descendants and parents, so the arrays are checked once for the
		// whole pose (above) instead of at every access.
		const int32* Parents = BoneContainer.GetCompactParentIndices().GetData();
		uint8* ChangedData = Changed.GetData();
		uint8* Flags = ComponentSpaceFlags.GetData();
		const int32 First = Entries[0].BoneIndex.GetInt();
		if (bFullWeight)
		{
			if (bDense && Last == First + NumEntries - 1)
			{
				BlendDenseAtFullWeight(Entries, NumEntries, First, Parents, Flags);
				return;
			}
			BlendAtFullWeight(Entries, NumEntries, First, Last, Parents, ChangedData, Flags);
			return;
		}
		VisitBlendRange(Entries, NumEntries, First, Last, Parents, ChangedData, Flags,
			[this, Alpha](int32 Index, int32 Parent, const FTransform& NewTransform) __attribute__((always_inline))
			{ BlendBone(BoneIndexType(Index), BoneIndexType(Parent), NewTransform, Alpha); });
	}

	/** Sets the listed bones' component-space transforms; the bones below them follow. */
	void SafeSetCSBoneTransforms(const TArray<FBoneTransform>& BoneTransforms)
	{
		LocalBlendCSBoneTransforms(BoneTransforms, 1.0f);
	}

	/** The local transforms, which always hold the current pose. */
	void ConvertToLocalPoses(PoseType& OutPose) const { OutPose.CopyBonesFrom(Pose); }

private:
	/** Weights at or below this count as zero, and from one minus it as full. */
	static constexpr float ZeroAlpha = 0.00001f;

	/**
	 * The pass of CalculateAllComponentSpaceTransforms over the bones not cached. With bCopyLocals
	 * every bone is uncached and first takes its local transform from NewLocals (the products read
	 * it there, where it has long been stored, rather than from the copy just made).
	 */
	template <bool bCopyLocals>
	void ComposeByDepth(const FTransform* NewLocals)
	{
		const TArray<int32>& ByDepth = Pose.GetBoneContainer().GetCompactBonesByDepth();
		const int32 NumBones = Pose.GetNumBones();
		checkf(ByDepth.Num() == NumBones && ComponentSpaceFlags.Num() == NumBones && ComponentSpaceTransforms.Num() == NumBones,
			"A component-space pose of %d bones over %d with caches of %d and %d", NumBones, ByDepth.Num(), ComponentSpaceFlags.Num(),
			ComponentSpaceTransforms.Num());
		bAllCached = true;
		if (NumBones == 0)
		{
			return;
		}
		const int32* Parents = Pose.GetBoneContainer().GetCompactParentIndices().GetData();
		FTransform* const Locals = &Pose[BoneIndexType(0)];
		const FTransform* const Sources = bCopyLocals ? NewLocals : Locals;
		FTransform* const Cached = ComponentSpaceTransforms.GetData();
		uint8* const Flags = ComponentSpaceFlags.GetData();
		// Four products at a time (FTransform::MultiplyFourWholeParts); a bone whose parent's
		// product still waits (the first bones of the next depth) waits for it to be made.
		FProductLanes Lanes;
		for (const int32 Index : ByDepth)
		{
			if constexpr (bCopyLocals)
			{
				Locals[Index] = Sources[Index];
			}
			if (Flags[Index] == 0)
			{
				const int32 Parent = Parents[Index];
				if (Parent != INDEX_NONE)
				{
					if (Lanes.Waits(&Cached[Parent]))
					{
						Lanes.Flush();
					}
					Lanes.Add(&Cached[Index], &Sources[Index], &Cached[Parent]);
				}
				else
				{
					Cached[Index] = Sources[Index];
				}
				Flags[Index] = 1;
			}
		}
		Lanes.Flush();
	}

#if YURAYU_TRANSFORM_SSE
	/**
	 * InitPoseAndComposeAll's pass: with nothing cached every bone is composed, so the fours of
	 * FBoneContainer::GetCompactBonesByDepthInFours are made as they stand, without the per-bone
	 * flag and waiting checks of ComposeByDepth (about a quarter of its instructions per bone,
	 * BM_HostFrameOfChains under callgrind). Each product reads its local from InLocals and its
	 * parent's from the cache, as ComposeByDepth does: the same operands, the same products.
	 */
	void ComposeAllInFours(const TArray<FTransform>& InLocals)
	{
		const FBoneContainer& BoneContainer = Pose.GetBoneContainer();
		const TArray<FBoneContainer::FCompactBoneFour>& Fours = BoneContainer.GetCompactBonesByDepthInFours();
		const TArray<int32>& Roots = BoneContainer.GetCompactRoots();
		const int32 NumBones = Pose.GetNumBones();
		ComponentSpaceTransforms.SetNum(NumBones, false);
		Changed.SetNum(NumBones, false);
		ComponentSpaceFlags.SetNum(NumBones, false);
		checkf(BoneContainer.GetCompactParentIndices().Num() == NumBones, "A component-space pose of %d bones over %d", NumBones,
			BoneContainer.GetCompactParentIndices().Num());
		const FTransform* const Sources = InLocals.GetData();
		FTransform* const Locals = NumBones > 0 ? &Pose[BoneIndexType(0)] : nullptr;
		FTransform* const Cached = ComponentSpaceTransforms.GetData();
		for (const int32 Root : Roots)
		{
			Locals[Root] = Sources[Root];
			Cached[Root] = Sources[Root];
		}
		for (const FBoneContainer::FCompactBoneFour& Four : Fours)
		{
			// The locals are copied as they are composed (a spare lane copies its bone again).
			for (int32 Lane = 0; Lane < 4; ++Lane)
			{
				Locals[Four.Bones[Lane]] = Sources[Four.Bones[Lane]];
			}
			FTransform* const Out[4] = {&Cached[Four.Bones[0]], &Cached[Four.Bones[1]], &Cached[Four.Bones[2]], &Cached[Four.Bones[3]]};
			const FTransform* const Inputs[4] = {&Sources[Four.Bones[0]], &Sources[Four.Bones[1]], &Sources[Four.Bones[2]], &Sources[Four.Bones[3]]};
			const FTransform* const Parents[4] = {&Cached[Four.Parents[0]], &Cached[Four.Parents[1]], &Cached[Four.Parents[2]], &Cached[Four.Parents[3]]};
			FTransform::MultiplyFourWholeParts(Out, Inputs, Parents);
		}
		if (NumBones > 0)
		{
			std::memset(ComponentSpaceFlags.GetData(), 1, static_cast<size_t>(NumBones));
		}
		bAllCached = true;
	}
#endif

	/** Composes and caches a bone's component-space transform, its uncached ancestors first. */
	const FTransform& CalculateComponentSpaceTransform(BoneIndexType BoneIndex)
	{
		// The callers have found the index within the flags, which are as many as the cached
		// transforms; a parent comes before its child.
		const int32 Index = BoneIndex.GetInt();
		const BoneIndexType ParentIndex(Pose.GetBoneContainer().GetCompactParentIndices().GetData()[Index]);
		if (ParentIndex.IsValid())
		{
			// Composed where it is kept: a product returned by value and copied in would be read
			// back piecewise before its parts had reached memory, stalling every caller. Local and
			// component-space transforms are written whole (copied, composed or made relative
			// here; only a blend below full weight writes a local part by part, which then costs
			// a wait but not a bit), so the parts are read whole.
			const FTransform& ParentTransform = GetComponentSpaceTransform(ParentIndex);
			FTransform::MultiplyWholeParts(&ComponentSpaceTransforms.GetData()[Index], &Pose[BoneIndex], &ParentTransform);
		}
		else
		{
			ComponentSpaceTransforms.GetData()[Index] = Pose[BoneIndex];
		}
		ComponentSpaceFlags.GetData()[Index] = 1;
		return ComponentSpaceTransforms.GetData()[Index];
	}

	void ResetComponentSpace()
	{
		const int32 NumBones = Pose.GetNumBones();
		ComponentSpaceTransforms.SetNum(NumBones, false);
		ComponentSpaceFlags.SetNum(NumBones, false);
		Changed.SetNum(NumBones, false);
		for (uint8& Flag : ComponentSpaceFlags)
		{
			Flag = 0;
		}
		bAllCached = false;
	}

	/**
	 * The pass of LocalBlendCSBoneTransforms at full weight over the bones First .. Last (see
	 * there). A listed bone whose parent was set just before it (a chain: the parent's new transform
	 * is the previous entry) gets a local transform that depends on the two entries alone, so those
	 * are made four at a time (FTransform::GetFourRelativeTransformsWholeParts) while the pass goes
	 * on with the caches and flags. Nothing in the pass reads a listed bone's local transform once
	 * the bone is set (its component-space transform is cached from then on), except a later entry
	 * of the same bone, which is written after the waiting lanes.
	 */
	void BlendAtFullWeight(const FBoneTransform* Entries, int32 NumEntries, int32 First, int32 Last, const int32* Parents,
		uint8* ChangedData, uint8* Flags)
	{
		FTransform* const Locals = &Pose[BoneIndexType(0)];
		FTransform* const Cached = ComponentSpaceTransforms.GetData();
		FRelativeLanes Lanes;
		// The bone set last and its new transform, which is also its cached one: a chain's
		// parent is read from the list rather than from the copy just stored.
		int32 LastSetIndex = INDEX_NONE;
		const FTransform* LastSet = nullptr;
		VisitBlendRange(Entries, NumEntries, First, Last, Parents, ChangedData, Flags,
			[&](int32 Index, int32 Parent, const FTransform& NewTransform) __attribute__((always_inline))
			{
				if (Parent != INDEX_NONE && Parent == LastSetIndex)
				{
					Lanes.Add(&Locals[Index], &NewTransform, LastSet);
				}
				else
				{
					if (LastSetIndex == Index)
					{
						Lanes.Flush(); // the bone's earlier entry may be waiting
					}
					if (Parent != INDEX_NONE)
					{
						// The new transforms are copies in the control's list, and the parent's is kept here.
						FTransform::GetRelativeTransformWholeParts(&Locals[Index], &NewTransform, &GetComponentSpaceTransform(BoneIndexType(Parent)));
					}
					else
					{
						Locals[Index] = NewTransform;
					}
				}
				Cached[Index] = NewTransform;
				Flags[Index] = 1;
				LastSetIndex = Index;
				LastSet = &NewTransform;
			});
		Lanes.Flush();
	}

	/**
	 * The pass at full weight over a dense list (see LocalBlendCSBoneTransforms) that ends with
	 * the last bone of its subtrees: entry K is bone First + K, so every bone met is listed once
	 * and none is only a descendant of a listed one; no cached transform is dropped and the bones
	 * moved need not be marked. A bone's parent is either listed before it, and then its
	 * component-space transform is that entry, or lies before First, outside the pass, and is
	 * composed (if need be) from local transforms that the pass does not write. So every listed
	 * bone's local transform depends on two transforms that are final when it is met, and all of
	 * them are made four at a time (FTransform::GetFourRelativeTransformsWholeParts, the bits of
	 * one call each), as BlendAtFullWeight does along chains; a root takes its entry.
	 */
	void BlendDenseAtFullWeight(const FBoneTransform* Entries, int32 NumEntries, int32 First, const int32* Parents, uint8* Flags)
	{
		FTransform* const Locals = &Pose[BoneIndexType(0)] + First;
		FTransform* const Cached = ComponentSpaceTransforms.GetData() + First;
		const int32* const EntryParents = Parents + First;
		auto ParentTransform = [this, Entries, First](int32 Parent) __attribute__((always_inline)) -> const FTransform*
		{
			return Parent >= First ? &Entries[Parent - First].Transform : &GetComponentSpaceTransform(BoneIndexType(Parent));
		};
		// Four entries at a time, straight from the list: their parents are final (see above) and
		// no lane writes another's operand. A root among them takes its entry and the others are
		// made one by one.
		int32 Entry = 0;
		for (; Entry + 4 <= NumEntries; Entry += 4)
		{
			const int32 P0 = EntryParents[Entry], P1 = EntryParents[Entry + 1], P2 = EntryParents[Entry + 2], P3 = EntryParents[Entry + 3];
			if ((P0 | P1 | P2 | P3) >= 0)
			{
				FTransform* const Out[4] = {&Locals[Entry], &Locals[Entry + 1], &Locals[Entry + 2], &Locals[Entry + 3]};
				const FTransform* const Base[4] = {&Entries[Entry].Transform, &Entries[Entry + 1].Transform, &Entries[Entry + 2].Transform,
					&Entries[Entry + 3].Transform};
				const FTransform* const Other[4] = {ParentTransform(P0), ParentTransform(P1), ParentTransform(P2), ParentTransform(P3)};
				MakeFourRelative(Out, Base, Other);
			}
			else
			{
				for (int32 Lane = Entry; Lane < Entry + 4; ++Lane)
				{
					MakeOneRelative(Locals[Lane], Entries[Lane].Transform, EntryParents[Lane], ParentTransform);
				}
			}
			for (int32 Lane = Entry; Lane < Entry + 4; ++Lane)
			{
				Cached[Lane] = Entries[Lane].Transform;
			}
		}
		// The last one to three, made as four when two or three are left and none is a root, the
		// spare lanes repeating the first one's operands into a scratch result: four lanes cost
		// about what one or two single calls do (BM_GetRelativeTransform).
		const int32 NumLeft = NumEntries - Entry;
		bool bLeftInFour = NumLeft >= 2;
		for (int32 Lane = Entry; Lane < NumEntries; ++Lane)
		{
			bLeftInFour = bLeftInFour && EntryParents[Lane] != INDEX_NONE;
		}
		if (bLeftInFour)
		{
			FTransform Scratch;
			FTransform* Out[4];
			const FTransform* Base[4];
			const FTransform* Other[4];
			for (int32 Lane = 0; Lane < 4; ++Lane)
			{
				const int32 Left = Lane < NumLeft ? Entry + Lane : Entry;
				Out[Lane] = Lane < NumLeft ? &Locals[Left] : &Scratch;
				Base[Lane] = &Entries[Left].Transform;
				Other[Lane] = ParentTransform(EntryParents[Left]);
			}
			MakeFourRelative(Out, Base, Other);
		}
		else
		{
			for (int32 Lane = Entry; Lane < NumEntries; ++Lane)
			{
				MakeOneRelative(Locals[Lane], Entries[Lane].Transform, EntryParents[Lane], ParentTransform);
			}
		}
		for (int32 Lane = Entry; Lane < NumEntries; ++Lane)
		{
			Cached[Lane] = Entries[Lane].Transform;
		}
		std::memset(Flags + First, 1, static_cast<size_t>(NumEntries));
	}

	/** Four GetRelativeTransformWholeParts at once where SSE is there (the bits of the four calls). */
	static FORCEINLINE void MakeFourRelative(FTransform* const Out[4], const FTransform* const Base[4], const FTransform* const Other[4])
	{
#if YURAYU_TRANSFORM_SSE
		FTransform::GetFourRelativeTransformsWholeParts(Out, Base, Other);
#else
		for (int32 Lane = 0; Lane < 4; ++Lane)
		{
			FTransform::GetRelativeTransformWholeParts(Out[Lane], Base[Lane], Other[Lane]);
		}
#endif
	}

	/** A listed bone's new local transform: its entry against its parent's, or the entry itself for a root. */
	template <typename FParentTransform>
	static FORCEINLINE void MakeOneRelative(FTransform& Local, const FTransform& NewTransform, int32 Parent, FParentTransform&& ParentTransform)
	{
		if (Parent != INDEX_NONE)
		{
			FTransform::GetRelativeTransformWholeParts(&Local, &NewTransform, ParentTransform(Parent));
		}
		else
		{
			Local = NewTransform;
		}
	}

	/**
	 * The blend's pass in bone order from the first listed bone, First, to the last bone of the
	 * listed bones' subtrees, Last: OnEntry(Index, Parent, NewTransform) for each entry in list
	 * order; a bone below a changed bone loses its cached transform. Changed marks the bones moved
	 * so far (only entries written in this pass are read).
	 */
	template <typename FOnEntry>
	FORCEINLINE void VisitBlendRange(const FBoneTransform* Entries, int32 NumEntries, int32 First, int32 Last, const int32* Parents,
		uint8* ChangedData, uint8* Flags, FOnEntry&& OnEntry)
	{
		int32 Next = 0;
		for (int32 Index = First; Index <= Last; ++Index)
		{
			const int32 Parent = Parents[Index];
			if (Next < NumEntries && Entries[Next].BoneIndex.GetInt() == Index)
			{
				do
				{
					OnEntry(Index, Parent, Entries[Next].Transform);
					++Next;
				} while (Next < NumEntries && Entries[Next].BoneIndex.GetInt() == Index);
				ChangedData[Index] = 1;
			}
			else if (Parent >= First && ChangedData[Parent] != 0)
			{
				Flags[Index] = 0;
				bAllCached = false;
				ChangedData[Index] = 1;
			}
			else
			{
				ChangedData[Index] = 0;
			}
		}
	}

	/**
	 * Transform operations Out = One(Base, Other) gathered and made four at a time by Four (which
	 * gives the bits of four calls of One); the ones left over are made one by one by Flush.
	 */
	template <void (*Four)(FTransform* const[4], const FTransform* const[4], const FTransform* const[4]),
		void (*One)(FTransform*, const FTransform*, const FTransform*)>
	struct TTransformLanes
	{
		FTransform* Out[4];
		const FTransform* Base[4];
		const FTransform* Other[4];
		int32 Num = 0;

		FORCEINLINE void Add(FTransform* InOut, const FTransform* InBase, const FTransform* InOther)
		{
			Out[Num] = InOut;
			Base[Num] = InBase;
			Other[Num] = InOther;
			if (++Num == 4)
			{
				Four(Out, Base, Other);
				Num = 0;
			}
		}
		/** Whether T is the output of a waiting operation. */
		FORCEINLINE bool Waits(const FTransform* T) const
		{
			bool bWaits = false;
			for (int32 Lane = 0; Lane < Num; ++Lane)
			{
				bWaits = bWaits || Out[Lane] == T;
			}
			return bWaits;
		}
		FORCEINLINE void Flush()
		{
			for (int32 Lane = 0; Lane < Num; ++Lane)
			{
				One(Out[Lane], Base[Lane], Other[Lane]);
			}
			Num = 0;
		}
		/**
		 * Flush, but two or three waiting operations are made as four, the spare lanes repeating
		 * the first one's operands into a scratch result: four lanes cost about what one or two
		 * single calls do (BM_GetRelativeTransform).
		 */
		FORCEINLINE void FlushPadded()
		{
			if (Num >= 2)
			{
				FTransform Scratch;
				for (int32 Lane = Num; Lane < 4; ++Lane)
				{
					Out[Lane] = &Scratch;
					Base[Lane] = Base[0];
					Other[Lane] = Other[0];
				}
				Four(Out, Base, Other);
				Num = 0;
				return;
			}
			Flush();
		}
	};
#if YURAYU_TRANSFORM_SSE
	typedef TTransformLanes<&FTransform::GetFourRelativeTransformsWholeParts, &FTransform::GetRelativeTransformWholeParts> FRelativeLanes;
	typedef TTransformLanes<&FTransform::MultiplyFourWholeParts, &FTransform::MultiplyWholeParts> FProductLanes;
#else
	/** Without SSE every operation is made at once. */
	template <void (*One)(FTransform*, const FTransform*, const FTransform*)>
	struct TOneByOne
	{
		FORCEINLINE void Add(FTransform* InOut, const FTransform* InBase, const FTransform* InOther) { One(InOut, InBase, InOther); }
		FORCEINLINE bool Waits(const FTransform*) const { return false; }
		FORCEINLINE void Flush() {}
		FORCEINLINE void FlushPadded() {}
	};
	typedef TOneByOne<&FTransform::GetRelativeTransformWholeParts> FRelativeLanes;
	typedef TOneByOne<&FTransform::MultiplyWholeParts> FProductLanes;
#endif

	/** Moves one bone's local transform Alpha of the way toward the one that gives a new component-space transform. */
	void BlendBone(BoneIndexType Bone, BoneIndexType ParentIndex, const FTransform& NewTransform, float Alpha)
	{
		FTransform& Local = Pose[Bone];
		const FTransform TargetLocal = ParentIndex.IsValid()
			? NewTransform.GetRelativeTransform(GetComponentSpaceTransform(ParentIndex))
			: NewTransform;
		FQuat Rotation = FQuat::Slerp(Local.GetRotation(), TargetLocal.GetRotation(), Alpha);
		Rotation.Normalize();
		Local.SetComponents(Rotation, FMath::Lerp(Local.GetTranslation(), TargetLocal.GetTranslation(), Alpha),
			FMath::Lerp(Local.GetScale3D(), TargetLocal.GetScale3D(), Alpha));
		ComponentSpaceFlags[Bone.GetInt()] = 0;
		bAllCached = false;
	}

	/**
	 * Drops the cached component-space transforms below a bone. A cached bone always has cached
	 * ancestors, and children follow their parents in index order, so one forward pass over the
	 * bone's index range that marks a cached bone when its parent is the bone or is marked finds
	 * every cached descendant.
	 */
	void InvalidateDescendants(int32 Index)
	{
		constexpr uint8 Marked = 2;
		const FBoneContainer& BoneContainer = Pose.GetBoneContainer();
		const int32 Last = BoneContainer.GetLastDescendantIndex(BoneIndexType(Index));
		for (int32 Child = Index + 1; Child <= Last; ++Child)
		{
			if (ComponentSpaceFlags[Child] != 0)
			{
				const int32 Parent = BoneContainer.GetParentBoneIndex(BoneIndexType(Child)).GetInt();
				if (Parent == Index || (Parent > Index && ComponentSpaceFlags[Parent] == Marked))
				{
					ComponentSpaceFlags[Child] = Marked;
				}
			}
		}
		for (int32 Child = Index + 1; Child <= Last; ++Child)
		{
			if (ComponentSpaceFlags[Child] == Marked)
			{
				ComponentSpaceFlags[Child] = 0;
				bAllCached = false;
			}
		}
	}

	PoseType Pose;
	TArray<FTransform> ComponentSpaceTransforms;
	/** 1 where ComponentSpaceTransforms holds the bone's current transform; then so do its ancestors. */
	TArray<uint8> ComponentSpaceFlags;
	/**
	 * Set when every flag is (by the pass over all bones) and cleared whenever a flag may drop, so
	 * that asking for every bone again right after, as the host does for the results, walks
	 * nothing.
	 */
	bool bAllCached = false;
	/** Scratch of LocalBlendCSBoneTransforms: 1 for the bones moved by the blend so far. */
	TArray<uint8> Changed;
};
