// Reading and writing glTF files: what is not glTF or is damaged, and what a save keeps.
#include "Gltf/GltfDocument.h"
#include "GltfTestModels.h"
#include "Scene/JsonDocument.h"
#include "Util/OutputFile.h"

#include <gtest/gtest.h>

#include <fstream>

namespace
{
using namespace Yurayu;
using namespace YurayuGltfTest;

// Builds the 12 bytes that open a glb: the magic, then both words least significant byte first, so
// 4000 (0x0FA0) becomes A0 0F 00 00. Length is written as given and never compared with the real
// size, which lets a case claim more bytes than it has.
std::string GlbHeader(uint32_t Version, uint32_t Length)
{
	std::string Bytes = "glTF";
	for (const uint32_t Word : {Version, Length})
	{
		for (int Shift = 0; Shift < 32; Shift += 8)
		{
			Bytes += char((Word >> Shift) & 0xFF);
		}
	}
	return Bytes;
}

// tinygltf also lists the material properties that the file spelled out, defaults included, in
// parameter maps; a save leaves out defaults, so those maps differ while the materials do not.
std::vector<tinygltf::Material> WithoutLegacyValues(std::vector<tinygltf::Material> Materials)
{
	// Materials is the caller's copy, so clearing the maps leaves the loaded documents intact, and
	// the typed material fields remain for the comparison.
	for (tinygltf::Material& Material : Materials)
	{
		Material.values.clear();
		Material.additionalValues.clear();
	}
	return Materials;
}

TEST(GltfDocument, FilesThatAreNotGltfOrDamagedAreClearErrors)
{
	struct FCase
	{
		const char* Name;
		// Held as std::string because GlbHeader yields zero bytes; a C string would end at the
		// first one, just after the low byte of the version.
		std::string Bytes;
		// A fragment that must occur somewhere in the error message, not the whole message.
		const char* Expected;
	};
	// Each header case is otherwise consistent, so that one fault is reached: GlbHeader(2, 12)
	// states its true size and gets past the length check to the missing chunk.
	std::vector<FCase> Cases = {
	    {"plain text", "hello", "not a glTF file: neither a glb container nor valid JSON"},
	    {"empty", "", "not a glTF file: neither a glb container nor valid JSON"},
	    {"JSON that is not glTF", R"({"skeleton": [], "nodes": []})", "not a glTF file: the JSON has no \"asset\" object"},
	    {"JSON array", "[1, 2]", "the JSON has no \"asset\" object"},
	    {"no version", R"({"asset": {"generator": "x"}})", "\"asset\" has no \"version\" string"},
	    {"glTF 1.0", R"({"asset": {"version": "1.0"}})", "glTF version \"1.0\" is not supported"},
	    {"missing buffer file", R"({"asset": {"version": "2.0"}, "buffers": [{"byteLength": 8, "uri": "gone.bin"}]})",
	     "damaged glTF file"},
	    {"glb header cut", "glTF\x02", "the glb container is truncated"},
	    {"glb version 1", GlbHeader(1, 12), "glb container version 1 is not supported"},
	    {"glb shorter than its header says", GlbHeader(2, 4000), "its header says 4000 bytes, the file has 12"},
	    {"glb without chunks", GlbHeader(2, 12), "damaged glb container: its first chunk is not the JSON chunk"},
	};
	// The damaged variants of a real file join the table only where that asset is present; the
	// handwritten cases run regardless.
	if (HaveAsset("Fox.glb"))
	{
		const std::string Fox = ReadWholeFile(AssetPath("Fox.glb"));
		// The header still states the full size, so half the bytes contradict it.
		Cases.push_back({"truncated fox", Fox.substr(0, Fox.size() / 2), "the glb container is truncated"});
		std::string BadJson = Fox;
		// Offset 20 is the 12-byte file header plus the 8-byte length and type of the first chunk.
		// Sizes stay correct, so only the JSON parser can object.
		BadJson[20] = '#'; // the first byte of the JSON chunk
		Cases.push_back({"fox with damaged JSON", BadJson, "damaged glTF file"});
	}

	const FScratchDirectory Directory;
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		// JSON cases are stored under the .glb name too, so their expected messages depend on the
		// content being examined, not the extension.
		const std::string Path = Directory / "input.glb";
		WriteText(Path, Case.Bytes);
		try
		{
			LoadGltfDocument(Path);
			// Reached only if loading succeeded. The failure is non-fatal, so the remaining cases
			// still run.
			ADD_FAILURE() << "no error";
		}
		catch (const FInputError& Error)
		{
			EXPECT_EQ(Error.File, Path);
			EXPECT_NE(Error.What.find(Case.Expected), std::string::npos) << Error.What;
			EXPECT_EQ(std::string(Error.what()).find('\n'), std::string::npos) << "one line: " << Error.what();
		}
	}

	EXPECT_THROW(LoadGltfDocument(Directory / "no-such-file.glb"), FInputError);
}

// Everything a bake does not touch must come back as it was read, in either container.
TEST(GltfDocument, SavingKeepsEverythingInBothContainers)
{
	const std::vector<std::string> Names = {"Fox.glb", "CesiumMan.glb", "RiggedFigure.glb", "RiggedSimple.glb",
	                                        "SimpleSkin.gltf"};
	// Counts the assets actually compared, so that a run without any is reported as skipped
	// instead of passing.
	int Checked = 0;
	for (const std::string& Name : Names)
	{
		if (!HaveAsset(Name))
		{
			continue;
		}
		const FGltfDocument Original = LoadGltfDocument(AssetPath(Name));
		for (const EGltfContainer Container : {EGltfContainer::Binary, EGltfContainer::Text})
		{
			SCOPED_TRACE(Name + (Container == EGltfContainer::Binary ? " as glb" : " as gltf"));
			const std::string Bytes = SerializeGltfDocument(Original.Model, Container);
			// rfind with position 0 matches only at the start. Comparing the two booleans checks
			// both directions: a glb must begin with the magic and a text file must not.
			EXPECT_EQ(Bytes.rfind("glTF", 0) == 0, Container == EGltfContainer::Binary);
			// The base directory does not exist, so a reference to an outside file left in the
			// output could not be resolved.
			const FGltfDocument Copy = ParseGltfDocument(Bytes, "copy", "/nonexistent");
			const tinygltf::Model& A = Original.Model;
			const tinygltf::Model& B = Copy.Model;
			EXPECT_TRUE(A.nodes == B.nodes);
			EXPECT_TRUE(A.skins == B.skins);
			EXPECT_TRUE(A.animations == B.animations);
			EXPECT_TRUE(A.accessors == B.accessors);
			EXPECT_TRUE(A.bufferViews == B.bufferViews);
			EXPECT_TRUE(A.meshes == B.meshes);
			EXPECT_TRUE(WithoutLegacyValues(A.materials) == WithoutLegacyValues(B.materials));
			EXPECT_TRUE(A.textures == B.textures);
			EXPECT_TRUE(A.scenes == B.scenes);
			EXPECT_EQ(A.defaultScene, B.defaultScene);
			EXPECT_TRUE(A.asset == B.asset);
			// Fatal on a mismatch, because the loop indexes both lists with the same counter.
			ASSERT_EQ(A.buffers.size(), B.buffers.size());
			for (size_t Index = 0; Index < A.buffers.size(); ++Index)
			{
				EXPECT_TRUE(A.buffers[Index].data == B.buffers[Index].data) << "buffer " << Index;
			}
			ASSERT_EQ(A.images.size(), B.images.size());
			for (size_t Index = 0; Index < A.images.size(); ++Index)
			{
				EXPECT_TRUE(A.images[Index].image == B.images[Index].image) << "image " << Index << " re-encoded";
				EXPECT_EQ(A.images[Index].bufferView, B.images[Index].bufferView);
			}
		}
		++Checked;
	}
	if (Checked == 0)
	{
		GTEST_SKIP() << "sample characters not found";
	}
}

TEST(GltfDocument, EmbedsFilesThatTheInputReferred)
{
	// A .gltf with its buffer and image in files beside it; the copy is read from elsewhere, where
	// those files are not, and must still hold both, byte for byte.
	const FScratchDirectory Directory;
	// Only the 8-byte PNG signature is genuine. The rest cannot be decoded, so getting it back
	// shows that image bytes are carried through without decoding.
	const std::string Png = std::string("\x89PNG\r\n\x1a\n", 8) + "not really pixels";
	WriteText(Directory / "texture.png", Png);
	// Eight bytes, to match the byteLength declared in the JSON below.
	WriteText(Directory / "data.bin", std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8));
	WriteText(Directory / "model.gltf", R"({"asset": {"version": "2.0"},
	    "buffers": [{"byteLength": 8, "uri": "data.bin"}],
	    "images": [{"uri": "texture.png"}]})");
	const FGltfDocument Original = LoadGltfDocument(Directory / "model.gltf");

	const FScratchDirectory Elsewhere;
	for (const EGltfContainer Container : {EGltfContainer::Binary, EGltfContainer::Text})
	{
		// The name has no extension, so the container is chosen by the argument alone, and the
		// load below must recognise either form.
		SaveGltfDocument(Original.Model, Elsewhere / "copy", Container);
		const std::string Saved = ReadWholeFile(Elsewhere / "copy");
		// The image is expected as a base64 data URI in both containers, the binary one included.
		EXPECT_NE(Saved.find("data:image/png;base64,"), std::string::npos);
		EXPECT_EQ(Saved.find("texture.png"), std::string::npos);
		EXPECT_EQ(Saved.find("data.bin"), std::string::npos);
		const FGltfDocument Copy = LoadGltfDocument(Elsewhere / "copy");
		ASSERT_EQ(Copy.Model.images.size(), 1u);
		EXPECT_EQ(std::string(Copy.Model.images[0].image.begin(), Copy.Model.images[0].image.end()), Png);
		ASSERT_EQ(Copy.Model.buffers.size(), 1u);
		EXPECT_EQ(Copy.Model.buffers[0].data, Original.Model.buffers[0].data);
	}
}
} // namespace
