#include "Gltf/GltfDocument.h"

#include "Scene/JsonDocument.h"
#include "Serialization/JsonText.h"
#include "Util/OutputFile.h"
#include "Misc/AssertionMacros.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <sstream>

namespace Yurayu
{
namespace
{
constexpr uint32_t GlbMagic = 0x46546C67; // "glTF" read as a little-endian word
constexpr size_t GlbHeaderSize = 12;

[[noreturn]] void Fail(const std::string& FileName, const std::string& What)
{
	throw FInputError(FileName, "", 0, What);
}

uint32_t ReadLittleEndian32(const std::string& Bytes, size_t Offset)
{
	const auto* Data = reinterpret_cast<const unsigned char*>(Bytes.data()) + Offset;
	return uint32_t(Data[0]) | uint32_t(Data[1]) << 8 | uint32_t(Data[2]) << 16 | uint32_t(Data[3]) << 24;
}

// tinygltf messages end with newlines and may hold several lines; an error message is one line.
std::string OneLine(std::string Text)
{
	while (!Text.empty() && (Text.back() == '\n' || Text.back() == '\r' || Text.back() == ' '))
	{
		Text.pop_back();
	}
	for (char& Character : Text)
	{
		Character = Character == '\n' ? ';' : Character;
	}
	return Text;
}

// The container header is checked here so that a truncated or foreign file gets a message that
// says what is wrong with it, before tinygltf looks at the chunks.
void CheckGlbHeader(const std::string& Bytes, const std::string& FileName)
{
	if (Bytes.size() < GlbHeaderSize)
	{
		Fail(FileName, "the glb container is truncated: " + std::to_string(Bytes.size()) +
		                   " bytes, shorter than its 12-byte header");
	}
	const uint32_t Version = ReadLittleEndian32(Bytes, 4);
	if (Version != 2)
	{
		Fail(FileName, "glb container version " + std::to_string(Version) + " is not supported (expected 2)");
	}
	const uint32_t Length = ReadLittleEndian32(Bytes, 8);
	if (Length > Bytes.size())
	{
		Fail(FileName, "the glb container is truncated: its header says " + std::to_string(Length) +
		                   " bytes, the file has " + std::to_string(Bytes.size()));
	}
}

// A look at the JSON before tinygltf reads it: the text is parsed within the JSON limits (tinygltf
// itself recurses once per nesting level and keeps the last of duplicate keys), and a JSON file that
// is something else (a scene file, a configuration) is told apart from a damaged glTF file.
void CheckGltfJson(const std::string& Text, const std::string& FileName, EGltfContainer Container)
{
	nlohmann::json Json;
	FJsonTextError Error;
	if (!ParseJsonText(Text, Json, Error))
	{
		const std::string What = Container == EGltfContainer::Binary ? "damaged glTF file: "
		                         : Error.Message.rfind("not valid JSON", 0) == 0 ? "not a glTF file: neither a glb container nor valid JSON; "
		                                                                         : "damaged glTF file: ";
		throw FInputError(FileName, Error.Pointer, Error.Line, What + Error.Message);
	}
	if (!Json.is_object() || !Json.contains("asset") || !Json["asset"].is_object())
	{
		Fail(FileName, "not a glTF file: the JSON has no \"asset\" object (a glTF file holds "
		               "\"asset\": {\"version\": \"2.0\"})");
	}
	const nlohmann::json& Asset = Json["asset"];
	if (!Asset.contains("version") || !Asset["version"].is_string())
	{
		Fail(FileName, "not a glTF file: \"asset\" has no \"version\" string");
	}
	const std::string Version = Asset["version"].get<std::string>();
	if (Version.rfind("2.", 0) != 0)
	{
		Fail(FileName, "glTF version \"" + CutUtf8(Version, 40) + "\" is not supported (expected 2.x)");
	}
}

// The JSON chunk of a glb container (the header was checked before).
void CheckGlbJson(const std::string& Bytes, const std::string& FileName)
{
	constexpr size_t ChunkHeaderSize = 8;
	constexpr uint32_t JsonChunkType = 0x4E4F534A; // "JSON" read as a little-endian word
	if (Bytes.size() < GlbHeaderSize + ChunkHeaderSize || ReadLittleEndian32(Bytes, GlbHeaderSize + 4) != JsonChunkType)
	{
		Fail(FileName, "damaged glb container: its first chunk is not the JSON chunk");
	}
	const size_t Length = ReadLittleEndian32(Bytes, GlbHeaderSize);
	const size_t Start = GlbHeaderSize + ChunkHeaderSize;
	if (Length > Bytes.size() - Start)
	{
		Fail(FileName, "damaged glb container: the JSON chunk runs past the end of the file");
	}
	CheckGltfJson(Bytes.substr(Start, Length), FileName, EGltfContainer::Binary);
}

// tinygltf's own test opens the file, which blocks forever on a FIFO; a path that names anything
// counts as existing here, and reading it says what it is.
bool ReferencedFileExists(const std::string& Path, void* /*UserData*/)
{
	std::error_code Ignored;
	return std::filesystem::exists(Path, Ignored);
}

// External buffers and images are read as every input is: regular files only, within the cap.
bool ReadReferencedFile(std::vector<unsigned char>* Out, std::string* Error, const std::string& Path, void* /*UserData*/)
{
	std::string Bytes;
	std::string Why;
	if (!ReadRegularFile(Path, MaxGltfFileBytes, Bytes, Why))
	{
		*Error += "cannot read " + Path + ": " + Why + "\n";
		return false;
	}
	Out->assign(Bytes.begin(), Bytes.end());
	return true;
}

// Images are kept as their encoded bytes: the bake never looks at pixels, and an image written
// back must be the one that was read.
bool KeepEncodedImage(tinygltf::Image* Image, const int /*ImageIndex*/, std::string* /*Error*/, std::string* /*Warning*/,
                      int /*RequestedWidth*/, int /*RequestedHeight*/, const unsigned char* Bytes, int Size,
                      void* /*UserData*/)
{
	Image->image.assign(Bytes, Bytes + Size);
	Image->as_is = true;
	return true;
}

// Base64 of a byte stream given in pieces of any size: three bytes make four characters, so up to
// two bytes wait for the next piece.
class FBase64Encoder
{
public:
	explicit FBase64Encoder(const FGltfByteSink& InSink) : Sink(InSink) {}

	void Add(const void* Bytes, size_t Size)
	{
		const auto* Data = static_cast<const unsigned char*>(Bytes);
		for (size_t Index = 0; Index < Size; ++Index)
		{
			Group[Grouped++] = Data[Index];
			if (Grouped == 3)
			{
				EmitGroup();
			}
		}
		if (Text.size() >= FlushChars)
		{
			Sink(Text.data(), Text.size());
			Text.clear();
		}
	}

	void Finish()
	{
		if (Grouped > 0)
		{
			EmitGroup();
		}
		Sink(Text.data(), Text.size());
		Text.clear();
	}

private:
	void EmitGroup()
	{
		static const char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
		const uint32_t Bits = uint32_t(Group[0]) << 16 | (Grouped > 1 ? uint32_t(Group[1]) << 8 : 0u) |
		                      (Grouped > 2 ? uint32_t(Group[2]) : 0u);
		Text += Alphabet[Bits >> 18 & 63];
		Text += Alphabet[Bits >> 12 & 63];
		Text += Grouped > 1 ? Alphabet[Bits >> 6 & 63] : '=';
		Text += Grouped > 2 ? Alphabet[Bits & 63] : '=';
		Grouped = 0;
	}

	static constexpr size_t FlushChars = size_t(1) << 20;
	const FGltfByteSink& Sink;
	std::string Text;
	unsigned char Group[3] = {};
	int Grouped = 0;
};

std::string EncodeBase64(const std::vector<unsigned char>& Bytes)
{
	std::string Text;
	Text.reserve((Bytes.size() + 2) / 3 * 4);
	const FGltfByteSink Append = [&Text](const void* Piece, size_t Size) { Text.append(static_cast<const char*>(Piece), Size); };
	FBase64Encoder Encoder(Append);
	Encoder.Add(Bytes.data(), Bytes.size());
	Encoder.Finish();
	return Text;
}

void PutLittleEndian32(std::string& Bytes, uint32_t Value)
{
	for (int Shift = 0; Shift < 32; Shift += 8)
	{
		Bytes += char(Value >> Shift & 0xFF);
	}
}

bool IsDataUri(const std::string& Uri)
{
	return Uri.rfind("data:", 0) == 0;
}

std::string GuessImageMimeType(const tinygltf::Image& Image)
{
	if (!Image.mimeType.empty())
	{
		return Image.mimeType;
	}
	const std::vector<unsigned char>& Bytes = Image.image;
	if (Bytes.size() >= 4 && Bytes[0] == 0x89 && Bytes[1] == 'P' && Bytes[2] == 'N' && Bytes[3] == 'G')
	{
		return "image/png";
	}
	if (Bytes.size() >= 2 && Bytes[0] == 0xFF && Bytes[1] == 0xD8)
	{
		return "image/jpeg";
	}
	return "application/octet-stream";
}

// Called by tinygltf for every image that has a URI. Data URIs stay as they are (returning false
// keeps the original URI); an image that was a file beside the input is embedded, because the
// output may be written to another directory where that file is not.
bool EmbedFileImage(const std::string* /*BasePath*/, const std::string* /*FileName*/, const tinygltf::Image* Image,
                    bool /*bEmbedImages*/, std::string* OutUri, void* /*UserData*/)
{
	if (IsDataUri(Image->uri) || !Image->as_is || Image->image.empty())
	{
		return false;
	}
	*OutUri = "data:" + GuessImageMimeType(*Image) + ";base64," + EncodeBase64(Image->image);
	return true;
}
} // namespace


FGltfDocument ParseGltfDocument(const std::string& Bytes, const std::string& DisplayName, const std::string& BaseDirectory)
{
	FGltfDocument Document;
	Document.FileName = DisplayName;

	tinygltf::TinyGLTF Loader;
	Loader.SetImageLoader(&KeepEncodedImage, nullptr);
	Loader.SetFsCallbacks({&ReferencedFileExists, &tinygltf::ExpandFilePath, &ReadReferencedFile, &tinygltf::WriteWholeFile, nullptr});
	std::string Error;
	std::string Warning;
	bool bLoaded = false;
	if (Bytes.size() >= 4 && ReadLittleEndian32(Bytes, 0) == GlbMagic)
	{
		CheckGlbHeader(Bytes, DisplayName);
		CheckGlbJson(Bytes, DisplayName);
		Document.Container = EGltfContainer::Binary;
		bLoaded = Loader.LoadBinaryFromMemory(&Document.Model, &Error, &Warning,
		                                      reinterpret_cast<const unsigned char*>(Bytes.data()),
		                                      static_cast<unsigned int>(Bytes.size()), BaseDirectory);
	}
	else
	{
		CheckGltfJson(Bytes, DisplayName, EGltfContainer::Text);
		Document.Container = EGltfContainer::Text;
		bLoaded = Loader.LoadASCIIFromString(&Document.Model, &Error, &Warning, Bytes.data(),
		                                     static_cast<unsigned int>(Bytes.size()), BaseDirectory);
	}
	if (!bLoaded)
	{
		Fail(DisplayName, "damaged glTF file: " + OneLine(Error.empty() ? Warning : Error));
	}
	return Document;
}

FGltfDocument LoadGltfDocument(const std::string& FileName)
{
	const std::string Bytes = ReadWholeFile(FileName, MaxGltfFileBytes);
	const std::string Directory = std::filesystem::path(FileName).parent_path().string();
	return ParseGltfDocument(Bytes, FileName, Directory.empty() ? std::string(".") : Directory);
}

std::string SerializeGltfDocument(const tinygltf::Model& Model, EGltfContainer Container)
{
	const tinygltf::Model* ToWrite = &Model;
	tinygltf::Model BinaryCopy;
	if (Container == EGltfContainer::Binary && !Model.buffers.empty() && !Model.buffers[0].uri.empty())
	{
		// tinygltf puts the first buffer into the binary chunk only when it has no URI.
		BinaryCopy = Model;
		BinaryCopy.buffers[0].uri.clear();
		ToWrite = &BinaryCopy;
	}

	tinygltf::TinyGLTF Writer;
	Writer.SetImageWriter(&EmbedFileImage, nullptr);
	std::ostringstream Stream;
	const bool bBinary = Container == EGltfContainer::Binary;
	Writer.WriteGltfSceneToStream(ToWrite, Stream, /*prettyPrint=*/!bBinary, bBinary);
	return Stream.str();
}

void WriteGltfDocument(FGltfDocument& Document, EGltfContainer Container, const std::string& FileName, const FGltfByteSink& Sink)
{
	tinygltf::Model& Model = Document.Model;
	if (Document.Deferred.empty())
	{
		const std::string Bytes = SerializeGltfDocument(Model, Container);
		Sink(Bytes.data(), Bytes.size());
		return;
	}
	check(!Model.buffers.empty());

	// tinygltf writes the document without buffer 0's bytes (and without its URI, which a glb's
	// binary chunk replaces); the buffer's length is then put right and its bytes are streamed
	// where tinygltf would have put them.
	struct FSetAside
	{
		tinygltf::Buffer& Buffer;
		std::vector<unsigned char> Data;
		std::string Uri;
		explicit FSetAside(tinygltf::Buffer& InBuffer) : Buffer(InBuffer)
		{
			Data.swap(Buffer.data);
			Uri.swap(Buffer.uri);
		}
		~FSetAside()
		{
			Data.swap(Buffer.data);
			Uri.swap(Buffer.uri);
		}
	} Head(Model.buffers[0]);

	uint64_t Total = Head.Data.size();
	for (const FGltfDeferredBlock& Block : Document.Deferred)
	{
		Total += Block.Size;
	}
	if (Total > MaxGltfWrittenBufferBytes)
	{
		Fail(FileName, "the file would hold " + std::to_string(Total) + " bytes of binary data (the character's and the baked "
		               "keys), more than the " + std::to_string(MaxGltfWrittenBufferBytes) + " that a file written here may "
		               "hold; bake fewer frames (a lower --fps or a shorter clip) or fewer bones");
	}
	const auto WriteBuffer = [&](const FGltfByteSink& To) {
		To(Head.Data.data(), Head.Data.size());
		for (const FGltfDeferredBlock& Block : Document.Deferred)
		{
			uint64_t Given = 0;
			Block.Write([&](const void* Bytes, size_t Size) {
				Given += Size;
				To(Bytes, Size);
			});
			check(Given == Block.Size);
		}
	};

	const bool bBinary = Container == EGltfContainer::Binary;
	const std::string Serialized = SerializeGltfDocument(Model, Container);
	nlohmann::json Json = nlohmann::json::parse(bBinary ? Serialized.substr(20, ReadLittleEndian32(Serialized, 12)) : Serialized);
	Json["buffers"][0]["byteLength"] = Total;
	if (bBinary)
	{
		std::string Text = Json.dump();
		Text.resize((Text.size() + 3) / 4 * 4, ' ');
		const uint64_t BinLength = (Total + 3) / 4 * 4;
		const uint64_t FileLength = GlbHeaderSize + 8 + Text.size() + 8 + BinLength;
		if (FileLength > UINT32_MAX)
		{
			Fail(FileName, "the file would be " + std::to_string(FileLength) + " bytes long, more than a glb can be (4 GiB)");
		}
		std::string Header = "glTF";
		PutLittleEndian32(Header, 2);
		PutLittleEndian32(Header, uint32_t(FileLength));
		PutLittleEndian32(Header, uint32_t(Text.size()));
		PutLittleEndian32(Header, 0x4E4F534A); // "JSON"
		Sink(Header.data(), Header.size());
		Sink(Text.data(), Text.size());
		std::string BinHeader;
		PutLittleEndian32(BinHeader, uint32_t(BinLength));
		PutLittleEndian32(BinHeader, 0x004E4942); // "BIN"
		Sink(BinHeader.data(), BinHeader.size());
		WriteBuffer(Sink);
		const char Zeros[3] = {};
		Sink(Zeros, size_t(BinLength - Total));
		return;
	}

	// The data URI's text is streamed in place of a marker that no other string of the file holds.
	std::string Marker = "yurayu-deferred-buffer";
	std::string Text;
	for (;;)
	{
		Json["buffers"][0]["uri"] = Marker;
		Text = Json.dump(2);
		const size_t First = Text.find('"' + Marker + '"');
		if (First != std::string::npos && First == Text.rfind('"' + Marker + '"'))
		{
			break;
		}
		Marker += "-";
	}
	const size_t At = Text.find('"' + Marker + '"') + 1;
	const std::string Prefix = "data:application/octet-stream;base64,";
	Sink(Text.data(), At);
	Sink(Prefix.data(), Prefix.size());
	FBase64Encoder Encoder(Sink);
	WriteBuffer([&Encoder](const void* Bytes, size_t Size) { Encoder.Add(Bytes, Size); });
	Encoder.Finish();
	Sink(Text.data() + At + Marker.size(), Text.size() - At - Marker.size());
	// tinygltf ends a text file with a line break.
	if (!Serialized.empty() && Serialized.back() == '\n')
	{
		Sink("\n", 1);
	}
}

void MaterializeDeferredBlocks(FGltfDocument& Document)
{
	if (Document.Deferred.empty())
	{
		return;
	}
	std::vector<unsigned char>& Data = Document.Model.buffers[0].data;
	for (const FGltfDeferredBlock& Block : Document.Deferred)
	{
		Block.Write([&Data](const void* Bytes, size_t Size) {
			const auto* Begin = static_cast<const unsigned char*>(Bytes);
			Data.insert(Data.end(), Begin, Begin + Size);
		});
	}
	Document.Deferred.clear();
}

void SaveGltfDocument(FGltfDocument& Document, const std::string& FileName, EGltfContainer Container)
{
	if (Document.Deferred.empty())
	{
		SaveGltfDocument(Document.Model, FileName, Container);
		return;
	}
	FStreamedOutputFile File(FileName);
	WriteGltfDocument(Document, Container, FileName,
	                  [&File](const void* Bytes, size_t Size) { File.Write(std::string_view(static_cast<const char*>(Bytes), Size)); });
	File.Commit();
}

void SaveGltfDocument(const tinygltf::Model& Model, const std::string& FileName, EGltfContainer Container)
{
	WriteFileAtomically(FileName, SerializeGltfDocument(Model, Container));
}
} // namespace Yurayu
