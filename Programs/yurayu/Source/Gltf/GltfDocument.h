// Loading and saving glTF 2.0 files (text .gltf and binary .glb) with tinygltf.
//
// Loading keeps every part of the file as it was: images are kept as their encoded bytes (never
// decoded), so that saving writes them back unchanged. Saving always writes one self-contained
// file: in a .glb the first buffer becomes the binary chunk and any other buffer an embedded data
// URI; in a .gltf every buffer is an embedded data URI. Images that referred to files beside the
// input are embedded too, since the output may be written elsewhere.
#pragma once

#include <tiny_gltf.h>

#include <string>

namespace Yurayu
{
enum class EGltfContainer
{
	Text,   // .gltf: JSON with embedded buffers
	Binary, // .glb
};

struct FGltfDocument
{
	tinygltf::Model Model;
	/** The file as the user named it, for messages. */
	std::string FileName;
	EGltfContainer Container = EGltfContainer::Binary;
};

/**
 * Reads a glTF 2.0 file; the container is recognised by its content, not its extension. Throws
 * FInputError naming the file for a file that cannot be read, is not glTF 2.0, or is damaged.
 */
/** Largest glTF or glb file, and largest file it refers to, that is read (bytes). */
constexpr size_t MaxGltfFileBytes = size_t(1) << 30;

FGltfDocument LoadGltfDocument(const std::string& FileName);

/** Parses a glTF 2.0 file that is already in memory; DisplayName stands for the file in messages. */
FGltfDocument ParseGltfDocument(const std::string& Bytes, const std::string& DisplayName, const std::string& BaseDirectory);

/** The document as file content, self-contained (see above). */
std::string SerializeGltfDocument(const tinygltf::Model& Model, EGltfContainer Container);

/**
 * Writes the document to FileName so that the file appears whole or not at all. Throws FInputError
 * naming the file when it cannot be written.
 */
void SaveGltfDocument(const tinygltf::Model& Model, const std::string& FileName, EGltfContainer Container);
} // namespace Yurayu
