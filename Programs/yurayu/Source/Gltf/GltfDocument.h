// Loading and saving glTF 2.0 files (text .gltf and binary .glb) with tinygltf.
//
// Loading keeps every part of the file as it was: images are kept as their encoded bytes (never
// decoded), so that saving writes them back unchanged. Saving always writes one self-contained
// file: in a .glb the first buffer becomes the binary chunk and any other buffer an embedded data
// URI; in a .gltf every buffer is an embedded data URI. Images that referred to files beside the
// input are embedded too, since the output may be written elsewhere.
#pragma once

#include "Util/SpillFile.h"

#include <tiny_gltf.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Yurayu
{
enum class EGltfContainer
{
	Text,   // .gltf: JSON with embedded buffers
	Binary, // .glb
};

/** Receives a file's bytes piece by piece. */
using FGltfByteSink = std::function<void(const void* Bytes, size_t Size)>;

/**
 * Bytes of buffer 0 that are produced only when the document is written, after the buffer's data in
 * memory: a bake's keys, which grow with the clip's length and are kept on disk until then.
 */
struct FGltfDeferredBlock
{
	uint64_t Size = 0; // a multiple of 4
	/** Gives exactly Size bytes to the sink. */
	std::function<void(const FGltfByteSink& Sink)> Write;
};

struct FGltfDocument
{
	tinygltf::Model Model;
	/** Follow Model.buffers[0].data, in order; accessors and buffer views already count them. */
	std::vector<FGltfDeferredBlock> Deferred;
	/** Where deferred blocks keep their bytes until then (one file for every clip baked). */
	std::shared_ptr<FSpillFile> DeferredFile;
	/** The file as the user named it, for messages. */
	std::string FileName;
	EGltfContainer Container = EGltfContainer::Binary;
};

/** Largest glTF or glb file, and largest file it refers to, that is read (bytes). */
constexpr size_t MaxGltfFileBytes = size_t(1) << 30;

/** Largest buffer 0 that is written (bytes): a glb counts its length in 32 bits, and the JSON chunk
 *  and the headers need room beside the binary chunk. */
constexpr uint64_t MaxGltfWrittenBufferBytes = (uint64_t(1) << 32) - (uint64_t(1) << 26);

/**
 * Reads a glTF 2.0 file; the container is recognised by its content, not its extension. Throws
 * FInputError naming the file for a file that cannot be read, is not glTF 2.0, or is damaged.
 */
FGltfDocument LoadGltfDocument(const std::string& FileName);

/** Parses a glTF 2.0 file that is already in memory; DisplayName stands for the file in messages. */
FGltfDocument ParseGltfDocument(const std::string& Bytes, const std::string& DisplayName, const std::string& BaseDirectory);

/** The document as file content, self-contained (see above). */
std::string SerializeGltfDocument(const tinygltf::Model& Model, EGltfContainer Container);

/**
 * The document with its deferred blocks as file content, given to Sink piece by piece: the same
 * bytes as SerializeGltfDocument of a model whose buffer 0 held the blocks, without ever holding
 * them. FileName names the output in the FInputError thrown when buffer 0 would be larger than
 * MaxGltfWrittenBufferBytes. The model is left as it was.
 */
void WriteGltfDocument(FGltfDocument& Document, EGltfContainer Container, const std::string& FileName, const FGltfByteSink& Sink);

/** Moves the deferred blocks into buffer 0's data (for tests and small documents). */
void MaterializeDeferredBlocks(FGltfDocument& Document);

/**
 * Writes the document to FileName so that the file appears whole or not at all. Throws FInputError
 * naming the file when it cannot be written.
 */
void SaveGltfDocument(const tinygltf::Model& Model, const std::string& FileName, EGltfContainer Container);
/** The same for a document with deferred blocks, streamed to the file. */
void SaveGltfDocument(FGltfDocument& Document, const std::string& FileName, EGltfContainer Container);
} // namespace Yurayu
