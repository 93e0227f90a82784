/*
 * Turns the typed bytes behind a glTF accessor into doubles, and adds new float data to a model as
 * a buffer view with an accessor. Reading goes from accessor to buffer view to buffer, checking
 * each index and range before a pointer is formed, and then lays sparse entries over the dense
 * values. Writing has two ways that share one helper for the view and the accessor: bytes copied
 * into buffer 0 at once, or a block whose bytes are produced later and whose offset is worked out
 * in advance. Once a block is deferred, buffer 0 must not grow any more, or the offsets already
 * handed out would be wrong.
 */
#include "Gltf/GltfAccessor.h"

#include "Scene/JsonDocument.h"

#include "Misc/AssertionMacros.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

namespace Yurayu
{
namespace
{
// glTF allows strides of 4 to 252 bytes.
constexpr size_t MaxByteStride = 252;

// Puts the accessor's JSON path into the error, such as "/accessors/5" for index 5.
[[noreturn]] void Fail(const std::string& FileName, int AccessorIndex, const std::string& What)
{
	throw FInputError(FileName, "/accessors/" + std::to_string(AccessorIndex), 0, What);
}

// The copy avoids reading through a pointer that may not be aligned for T. The bytes are taken as
// they are, so the host has to be little-endian like glTF data.
template <typename T>
T ReadRaw(const unsigned char* Data)
{
	T Value;
	std::memcpy(&Value, Data, sizeof(T));
	return Value;
}

// One component of the given type as glTF reads it: normalized integers map to [0, 1] (unsigned)
// or [-1, 1] (signed, the most negative value clamped to -1).
double ReadComponent(const unsigned char* Data, int ComponentType, bool bNormalized)
{
	switch (ComponentType)
	{
	// Floats are returned unchanged whatever bNormalized says.
	case TINYGLTF_COMPONENT_TYPE_FLOAT:
		return ReadRaw<float>(Data);
	case TINYGLTF_COMPONENT_TYPE_BYTE:
	{
		const double Value = ReadRaw<int8_t>(Data);
		// The signed range is lopsided: -128 / 127 is about -1.008, which the maximum brings back
		// to -1.
		return bNormalized ? std::max(Value / 127.0, -1.0) : Value;
	}
	case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
	{
		const double Value = ReadRaw<uint8_t>(Data);
		return bNormalized ? Value / 255.0 : Value;
	}
	case TINYGLTF_COMPONENT_TYPE_SHORT:
	{
		const double Value = ReadRaw<int16_t>(Data);
		return bNormalized ? std::max(Value / 32767.0, -1.0) : Value;
	}
	case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
	{
		const double Value = ReadRaw<uint16_t>(Data);
		return bNormalized ? Value / 65535.0 : Value;
	}
	case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
		// A double holds every 32-bit integer exactly, so sparse indices read this way lose
		// nothing.
		return ReadRaw<uint32_t>(Data);
	default:
		// ReadAccessorNumbers does not get here, because it first refuses the types for which
		// ComponentSize gives 0.
		return 0.0;
	}
}

// Bytes per component, with 0 marking a type that cannot be read. A type added here needs a case
// in ReadComponent too, or it would read as zeros.
int ComponentSize(int ComponentType)
{
	switch (ComponentType)
	{
	case TINYGLTF_COMPONENT_TYPE_BYTE:
	case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
		return 1;
	case TINYGLTF_COMPONENT_TYPE_SHORT:
	case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
		return 2;
	case TINYGLTF_COMPONENT_TYPE_FLOAT:
	case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
		return 4;
	default:
		return 0;
	}
}

// The bytes of a buffer view from Offset on, checked to hold Needed bytes.
const unsigned char* ViewData(const tinygltf::Model& Model, int ViewIndex, size_t Offset, size_t Needed,
                              const std::string& FileName, int AccessorIndex, const char* What)
{
	if (ViewIndex < 0 || size_t(ViewIndex) >= Model.bufferViews.size())
	{
		Fail(FileName, AccessorIndex, std::string(What) + " refers to buffer view " + std::to_string(ViewIndex) +
		                                  ", which does not exist");
	}
	const tinygltf::BufferView& View = Model.bufferViews[size_t(ViewIndex)];
	if (View.buffer < 0 || size_t(View.buffer) >= Model.buffers.size())
	{
		Fail(FileName, AccessorIndex, "buffer view " + std::to_string(ViewIndex) + " refers to buffer " +
		                                  std::to_string(View.buffer) + ", which does not exist");
	}
	const tinygltf::Buffer& Buffer = Model.buffers[size_t(View.buffer)];
	// Each comparison subtracts only what is known to be smaller, so that no sum can wrap around.
	const size_t BufferSize = Buffer.data.size();
	// For example, a buffer of 100 bytes with a view at 40 of length 50 and Offset 10 leaves 40
	// bytes: Needed = 40 passes and 41 fails.
	if (View.byteOffset > BufferSize || View.byteLength > BufferSize - View.byteOffset || Offset > View.byteLength ||
	    Needed > View.byteLength - Offset)
	{
		Fail(FileName, AccessorIndex, std::string(What) + " lies outside its buffer (buffer view " +
		                                  std::to_string(ViewIndex) + ")");
	}
	// The pointer leads into the buffer's own storage and holds only until that data is resized.
	return Buffer.data.data() + View.byteOffset + Offset;
}
} // namespace

// Checks type and count first, reads the dense values, then applies the sparse ones. The result
// has Count * Components numbers, and an empty accessor gives an empty vector.
std::vector<double> ReadAccessorNumbers(const tinygltf::Model& Model, int AccessorIndex, int Components,
                                        const std::string& FileName)
{
	if (AccessorIndex < 0 || size_t(AccessorIndex) >= Model.accessors.size())
	{
		Fail(FileName, AccessorIndex, "the accessor does not exist");
	}
	const tinygltf::Accessor& Accessor = Model.accessors[size_t(AccessorIndex)];
	const int TypeComponents = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(Accessor.type));
	if (TypeComponents != Components)
	{
		Fail(FileName, AccessorIndex, "expected " + std::to_string(Components) + " numbers per element, the accessor has " +
		                                  std::to_string(TypeComponents));
	}
	const int Size = ComponentSize(Accessor.componentType);
	if (Size == 0)
	{
		Fail(FileName, AccessorIndex, "component type " + std::to_string(Accessor.componentType) + " is not a number type");
	}

	const size_t Count = Accessor.count;
	// Larger than any animation or skin needs (an hour of keys at 1000 fps); refused before the
	// numbers are allocated, as is a view too short for the count.
	if (Count > MaxAccessorCount)
	{
		Fail(FileName, AccessorIndex, "the count " + std::to_string(Count) + " is larger than the limit of " + std::to_string(MaxAccessorCount));
	}
	const size_t ElementSize = size_t(Size) * size_t(Components);
	// The stride is read from the view before ViewData makes its own checks, so the index has to
	// be checked here as well.
	if (Accessor.bufferView >= 0 && size_t(Accessor.bufferView) >= Model.bufferViews.size())
	{
		Fail(FileName, AccessorIndex, "refers to buffer view " + std::to_string(Accessor.bufferView) +
		                                  ", which does not exist");
	}
	const unsigned char* Data = nullptr;
	size_t Stride = ElementSize;
	// Without a view, or with no elements, Data stays null and the zeros remain. The test on Count
	// also keeps Count - 1 below from wrapping around.
	if (Accessor.bufferView >= 0 && Count > 0)
	{
		const tinygltf::BufferView& View = Model.bufferViews[size_t(Accessor.bufferView)];
		if (View.byteStride > MaxByteStride)
		{
			Fail(FileName, AccessorIndex, "buffer view " + std::to_string(Accessor.bufferView) + " has a byte stride of " +
			                                  std::to_string(View.byteStride) + ", more than " + std::to_string(MaxByteStride));
		}
		// A stride of 0 means tightly packed elements.
		Stride = View.byteStride != 0 ? View.byteStride : ElementSize;
		// The last element needs no padding behind it: three elements of 12 bytes at a stride of
		// 16 need 2 * 16 + 12 = 44 bytes, not 48. The limits on count and stride keep the product
		// small.
		Data = ViewData(Model, Accessor.bufferView, Accessor.byteOffset, (Count - 1) * Stride + ElementSize, FileName,
		                AccessorIndex, "the accessor");
	}
	std::vector<double> Numbers(Count * size_t(Components), 0.0);
	if (Data != nullptr)
	{
		for (size_t Element = 0; Element < Count; ++Element)
		{
			for (int Component = 0; Component < Components; ++Component)
			{
				Numbers[Element * size_t(Components) + size_t(Component)] =
				    ReadComponent(Data + Element * Stride + size_t(Component * Size), Accessor.componentType, Accessor.normalized);
			}
		}
	}

	// Sparse entries replace whole elements of the dense values, or of the zeros when there is no
	// view.
	if (Accessor.sparse.isSparse && Accessor.sparse.count > 0)
	{
		const size_t SparseCount = size_t(Accessor.sparse.count);
		if (SparseCount > Count)
		{
			Fail(FileName, AccessorIndex, "the sparse count " + std::to_string(SparseCount) + " is larger than the count " +
			                                  std::to_string(Count));
		}
		// Tested before the casts to size_t, which would turn a negative offset into a huge one.
		if (Accessor.sparse.indices.byteOffset < 0 || Accessor.sparse.values.byteOffset < 0)
		{
			Fail(FileName, AccessorIndex, "a sparse byte offset is negative");
		}
		const int IndexType = Accessor.sparse.indices.componentType;
		const int IndexSize = ComponentSize(IndexType);
		if (IndexSize == 0 || IndexType == TINYGLTF_COMPONENT_TYPE_BYTE || IndexType == TINYGLTF_COMPONENT_TYPE_SHORT ||
		    IndexType == TINYGLTF_COMPONENT_TYPE_FLOAT)
		{
			Fail(FileName, AccessorIndex, "sparse indices must be unsigned integers");
		}
		// Indices and values are read tightly packed, so a stride set on their views is not used.
		const unsigned char* Indices =
		    ViewData(Model, Accessor.sparse.indices.bufferView, size_t(Accessor.sparse.indices.byteOffset),
		             SparseCount * size_t(IndexSize), FileName, AccessorIndex, "the sparse indices");
		const unsigned char* Values =
		    ViewData(Model, Accessor.sparse.values.bufferView, size_t(Accessor.sparse.values.byteOffset),
		             SparseCount * ElementSize, FileName, AccessorIndex, "the sparse values");
		for (size_t Entry = 0; Entry < SparseCount; ++Entry)
		{
			const auto Target = size_t(ReadComponent(Indices + Entry * size_t(IndexSize), IndexType, false));
			// This is the bound for the write into Numbers. If an index occurs twice, the later
			// entry overwrites the earlier one.
			if (Target >= Count)
			{
				Fail(FileName, AccessorIndex, "sparse index " + std::to_string(Target) + " is not below the count " +
				                                  std::to_string(Count));
			}
			for (int Component = 0; Component < Components; ++Component)
			{
				Numbers[Target * size_t(Components) + size_t(Component)] =
				    ReadComponent(Values + Entry * ElementSize + size_t(Component * Size), Accessor.componentType,
				                  Accessor.normalized);
			}
		}
	}
	return Numbers;
}

namespace
{
// Describes a range of buffer 0 without touching its bytes, so it serves both copied and deferred
// data. Each accessor gets a view of its own and starts at the view's first byte.
int AddFloatAccessor(tinygltf::Model& Model, size_t ByteOffset, size_t ByteLength, int Components,
                     std::vector<double> MinValues, std::vector<double> MaxValues)
{
	tinygltf::BufferView View;
	View.buffer = 0;
	View.byteOffset = ByteOffset;
	View.byteLength = ByteLength;
	Model.bufferViews.push_back(View);

	tinygltf::Accessor Accessor;
	Accessor.bufferView = int(Model.bufferViews.size()) - 1;
	Accessor.byteOffset = 0;
	Accessor.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
	// The count follows from the length: 48 bytes of 3 components are 48 / 12 = 4 elements.
	Accessor.count = ByteLength / (sizeof(float) * size_t(Components));
	// Anything other than 1, 3 or 4 is declared as VEC2, so callers must keep Components within 1
	// to 4.
	Accessor.type = Components == 1 ? TINYGLTF_TYPE_SCALAR
	                : Components == 3 ? TINYGLTF_TYPE_VEC3
	                : Components == 4 ? TINYGLTF_TYPE_VEC4
	                                  : TINYGLTF_TYPE_VEC2;
	Accessor.minValues = std::move(MinValues);
	Accessor.maxValues = std::move(MaxValues);
	Model.accessors.push_back(Accessor);
	return int(Model.accessors.size()) - 1;
}
} // namespace

int AppendFloatAccessor(tinygltf::Model& Model, const std::vector<float>& Values, int Components)
{
	// Whole elements only, and at least one, since without values the bounds would stay infinite.
	check(!Values.empty() && Values.size() % size_t(Components) == 0);
	if (Model.buffers.empty())
	{
		Model.buffers.emplace_back();
	}
	std::vector<unsigned char>& Data = Model.buffers[0].data;
	// Float components must start on a 4-byte boundary of the buffer.
	Data.resize((Data.size() + 3) / 4 * 4, 0);
	// Taken after the padding: 10 bytes of data are filled up to 12, and the floats start at 12.
	const size_t Offset = Data.size();
	const size_t Length = Values.size() * sizeof(float);
	Data.resize(Data.size() + Length);
	std::memcpy(Data.data() + Offset, Values.data(), Length);

	// The bounds are the stored floats themselves (a double holds every float exactly), so that a
	// validator comparing them with the data finds them equal.
	std::vector<double> MinValues(size_t(Components), std::numeric_limits<double>::infinity());
	std::vector<double> MaxValues(size_t(Components), -std::numeric_limits<double>::infinity());
	for (size_t Index = 0; Index < Values.size(); ++Index)
	{
		// Values are interleaved, so with 3 components index 7 is the second component of the
		// third element.
		const size_t Component = Index % size_t(Components);
		MinValues[Component] = std::min(MinValues[Component], double(Values[Index]));
		MaxValues[Component] = std::max(MaxValues[Component], double(Values[Index]));
	}
	return AddFloatAccessor(Model, Offset, Length, Components, std::move(MinValues), std::move(MaxValues));
}

// Works out where the block will lie once everything before it is written, and registers it
// without producing a byte.
int AppendDeferredFloatAccessor(FGltfDocument& Document, FGltfDeferredBlock Block, int Components,
                                std::vector<double> MinValues, std::vector<double> MaxValues)
{
	// Each block is a multiple of 4 bytes long, so the next one starts aligned without padding
	// between them.
	check(Block.Size > 0 && Block.Size % (sizeof(float) * uint64_t(Components)) == 0);
	tinygltf::Model& Model = Document.Model;
	if (Model.buffers.empty())
	{
		Model.buffers.emplace_back();
	}
	std::vector<unsigned char>& Data = Model.buffers[0].data;
	// Only the first block may pad the data. Later padding would shift the blocks that already
	// have offsets.
	if (Document.Deferred.empty())
	{
		Data.resize((Data.size() + 3) / 4 * 4, 0);
	}
	// With 100 bytes of data and earlier blocks of 40 and 60 bytes, the new block starts at 200.
	uint64_t Offset = Data.size();
	for (const FGltfDeferredBlock& Earlier : Document.Deferred)
	{
		Offset += Earlier.Size;
	}
	const uint64_t Length = Block.Size;
	// Added after the sum above, which would otherwise count the block's own size.
	Document.Deferred.push_back(std::move(Block));
	return AddFloatAccessor(Model, size_t(Offset), size_t(Length), Components, std::move(MinValues), std::move(MaxValues));
}
} // namespace Yurayu
