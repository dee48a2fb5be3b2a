/*
 * Turns a VxbImage into the bytes of a compiled script in two layers. BuildBody goes through
 * chunkOrder and has WriteChunk append a tag and its payload for each chunk that has a value, then
 * adds the extra chunks. Build compresses that body and puts the header in front, and Save writes
 * the result to disk. The chunks share one output buffer and one flag, set by the version chunk
 * and read by the globals chunk, so the order of the tags affects the bytes as well as their
 * position.
 */
#include "testing/vxb_writer.h"

#include <cstring>

#include "foundation/files/file_image_maker.h"
#include "script_vm/message_text_list.h"

namespace testsupport {

namespace {

// Writes no count of its own, so the caller must put one out first: LocalCount for functions and
// types, the member count for structs.
void WriteVariables(fileimage::CFileImageMaker& out, const std::vector<VxbVariable>& variables) {
    for (const VxbVariable& variable : variables) {
        out.WriteString(variable.name);
        out.WriteInt(variable.type);
        out.WriteInt(variable.structNumber);
        out.WriteInt(variable.rank);
    }
}

// An explicit localCount replaces only the number in the file; the variables themselves are still
// all written. With two variables and localCount 5, the record says 5 and two entries follow.
std::int32_t LocalCount(const VxbFunction& function) {
    return function.localCount.value_or(static_cast<std::int32_t>(function.variables.size()));
}

// Stores the bit pattern, not a converted number: 1.0f goes out as the integer 0x3F800000, where a
// cast would give 1.
void WriteFloat(fileimage::CFileImageMaker& out, float value) {
    std::int32_t bits;
    std::memcpy(&bits, &value, 4);
    out.WriteInt(bits);
}

void WriteTexts(fileimage::CFileImageMaker& out, const std::vector<std::string>& texts) {
    out.WriteInt(static_cast<std::int32_t>(texts.size()));
    for (const std::string& text : texts)
        out.WriteString(text);
}

// Shared by the FNCT and DELG chunks. These records reuse VxbFunction, but its entry, scenario and
// crc are not written, so values set there have no effect.
void WriteTypes(fileimage::CFileImageMaker& out, const std::vector<VxbFunction>& types) {
    out.WriteInt(0);  // not used by the reader
    out.WriteInt(static_cast<std::int32_t>(types.size()));
    for (const VxbFunction& type : types) {
        out.WriteString(type.name);
        out.WriteInt(type.returnType);
        out.WriteInt(type.returnStruct);
        out.WriteInt(type.paramCells);
        out.WriteInt(LocalCount(type));
        WriteVariables(out, type.variables);
    }
}

// Writes one chunk when the image has a value for it; false when it has none.
bool WriteChunk(fileimage::CFileImageMaker& out, const VxbImage& image, const std::string& tag,
                bool& versionSeen) {
    // The tag is written inside the chosen branch, once the value is known to be there. Writing it
    // up front would leave a bare tag in the body for a chunk that is then skipped.
    auto begin = [&] { out.WriteStringBody(tag); };
    if (tag == "VERS" && image.version) {
        begin();
        out.WriteInt(*image.version);
        // Despite its name, the flag tells whether the last version chunk written was 5 or more.
        // It stays false with version 4, with no version, or while GLOB comes before VERS in the
        // order; each global then has four fields and its group is dropped.
        versionSeen = *image.version >= 5;
    } else if (tag == "KEYC" && image.keyCode) {
        begin();
        out.WriteInt(*image.keyCode);
    } else if (tag == "CODE" && image.code) {
        begin();
        out.WriteInt(static_cast<std::int32_t>(image.code->size()));
        // The code bytes go straight into the maker's own buffer, right after their count, so
        // later writes continue behind them.
        auto& bytes = out.GetVector();
        bytes.insert(bytes.end(), image.code->begin(), image.code->end());
    } else if (tag == "FUNC" && image.functions) {
        begin();
        out.WriteInt(static_cast<std::int32_t>(image.functions->size()));
        for (const VxbFunction& function : *image.functions) {
            out.WriteInt(function.entry);
            out.WriteString(function.name);
            out.WriteInt(function.scenario);
            out.WriteInt(function.returnType);
            out.WriteInt(function.returnStruct);
            out.WriteInt(function.paramCells);
            out.WriteInt(LocalCount(function));
            out.WriteInt(function.crc);
            WriteVariables(out, function.variables);
        }
    } else if (tag == "GLOB" && image.globals) {
        begin();
        out.WriteInt(static_cast<std::int32_t>(image.globals->size()));
        for (const VxbGlobal& global : *image.globals) {
            out.WriteString(global.name);
            out.WriteInt(global.type);
            out.WriteInt(global.structNumber);
            out.WriteInt(global.rank);
            if (versionSeen)
                out.WriteInt(global.group);
        }
    } else if (tag == "GSET" && image.globalInits) {
        begin();
        out.WriteInt(static_cast<std::int32_t>(image.globalInits->size()));
        for (const VxbGlobalInit& init : *image.globalInits) {
            out.WriteInt(init.slot);
            out.WriteInt(init.type);
            // The type of the initializer alone picks which field is stored: 11 takes floatValue,
            // 12 takes text, and any other type takes intValue. The fields not picked are ignored,
            // and nothing compares the type with that of the global in the slot.
            if (init.type == 11) {
                WriteFloat(out, init.floatValue);
            } else if (init.type == 12) {
                out.WriteString(init.text);
            } else {
                out.WriteInt(init.intValue);
            }
        }
    } else if (tag == "STRT" && image.structs) {
        begin();
        out.WriteInt(static_cast<std::int32_t>(image.structs->size()));
        for (const VxbStruct& def : *image.structs) {
            out.WriteString(def.name);
            out.WriteInt(def.constructor);
            out.WriteInt(def.destructor);
            out.WriteInt(static_cast<std::int32_t>(def.members.size()));
            WriteVariables(out, def.members);
        }
    } else if (tag == "MSG1" && image.messages) {
        begin();
        out.WriteInt(static_cast<std::int32_t>(image.messages->size()));
        out.WriteInt(image.messageSecondInt);
        for (const std::string& message : *image.messages) {
            // Scrambling can produce any byte value, zero included, so the end of a message can't
            // be found from its bytes. The length is therefore written first; it equals the length
            // of the plain text.
            const std::string stored = CVxbWriter::ScrambleMessage(message);
            out.WriteInt(static_cast<std::int32_t>(stored.size()));
            out.WriteStringBody(stored);
        }
    } else if (tag == "MAIN" && image.mainFunction) {
        begin();
        out.WriteInt(*image.mainFunction);
    } else if (tag == "MSGF" && image.messageFunction) {
        begin();
        out.WriteInt(*image.messageFunction);
    } else if (tag == "HLL0" && image.libraries) {
        begin();
        out.WriteInt(static_cast<std::int32_t>(image.libraries->size()));
        for (const VxbLibrary& library : *image.libraries) {
            out.WriteString(library.name);
            out.WriteInt(static_cast<std::int32_t>(library.functions.size()));
            for (const VxbLibraryFunction& function : library.functions) {
                out.WriteString(function.name);
                out.WriteInt(function.returnType);
                out.WriteInt(static_cast<std::int32_t>(function.arguments.size()));
                for (const auto& [name, type] : function.arguments) {
                    out.WriteString(name);
                    out.WriteInt(type);
                }
            }
        }
    } else if (tag == "SWI0" && image.switches) {
        begin();
        out.WriteInt(static_cast<std::int32_t>(image.switches->size()));
        for (const VxbSwitch& table : *image.switches) {
            out.WriteInt(table.kind);
            out.WriteInt(table.defaultAddress);
            out.WriteInt(static_cast<std::int32_t>(table.cases.size()));
            for (const auto& [value, address] : table.cases) {
                out.WriteInt(value);
                out.WriteInt(address);
            }
        }
    } else if (tag == "GVER" && image.gameVersion) {
        begin();
        out.WriteInt(*image.gameVersion);
    } else if (tag == "STR0" && image.strings) {
        begin();
        WriteTexts(out, *image.strings);
    } else if (tag == "FNAM" && image.fileNames) {
        begin();
        WriteTexts(out, *image.fileNames);
    } else if (tag == "OJMP" && image.scenarioJump) {
        begin();
        out.WriteInt(*image.scenarioJump);
    } else if (tag == "FNCT" && image.functionTypes) {
        begin();
        WriteTypes(out, *image.functionTypes);
    } else if (tag == "DELG" && image.delegateTypes) {
        begin();
        WriteTypes(out, *image.delegateTypes);
    } else if (tag == "OBJG" && image.groups) {
        begin();
        WriteTexts(out, *image.groups);
    } else {
        // Reached for an unknown tag as well as for a known one without a value, since each
        // condition tests both. Nothing has been written at this point.
        return false;
    }
    return true;
}

}  // namespace

// The sum is cut to its low 8 bits, so it wraps: leaving the constant aside, byte 0xFF at index 1
// becomes 0x00. The index starts again at 0 for each message, so equal texts are stored as equal
// bytes wherever they stand in the list.
std::string CVxbWriter::ScrambleMessage(const std::string& text) {
    std::string stored = text;
    for (std::size_t i = 0; i < stored.size(); ++i) {
        stored[i] = static_cast<char>(static_cast<std::uint8_t>(stored[i]) + i + kolm3vm::kMessageScramble);
    }
    return stored;
}

std::vector<std::uint8_t> CVxbWriter::BuildBody(const VxbImage& image) {
    fileimage::CFileImageMaker out;
    bool versionSeen = false;
    // The result is ignored on purpose of skipping: a tag with nothing to write just adds no
    // bytes. A tag listed twice is written twice.
    for (const std::string& tag : image.chunkOrder)
        WriteChunk(out, image, tag, versionSeen);
    // No size or count is added here, so a payload must already hold whatever numbers its chunk
    // needs.
    for (const auto& [tag, payload] : image.extraChunks) {
        out.WriteStringBody(tag);
        auto& bytes = out.GetVector();
        bytes.insert(bytes.end(), payload.begin(), payload.end());
    }
    return out.GetVector();
}

std::vector<std::uint8_t> CVxbWriter::Build(const VxbImage& image, const VxbHeader& header) {
    const std::vector<std::uint8_t> body = BuildBody(image);
    const std::vector<std::uint8_t> packed = ZlibCompress(body);
    fileimage::CFileImageMaker out;
    std::string magic = header.magic;
    // Keeps the header at its fixed length whatever the magic is: a longer one is cut to three
    // bytes and a shorter one filled up with zeros. The fourth byte follows separately.
    magic.resize(3, '\0');
    out.WriteStringBody(magic);
    out.GetVector().push_back(header.fourthByte);
    out.WriteInt(static_cast<std::int32_t>(header.zero));
    // The first size is that of the body before compression, the second that of the zlib data.
    // Overriding either changes only the number in the header; the data that follows stays whole,
    // which gives a file whose header disagrees with its contents.
    out.WriteInt(
        static_cast<std::int32_t>(header.bodySize.value_or(static_cast<std::uint32_t>(body.size()))));
    out.WriteInt(
        static_cast<std::int32_t>(header.packedSize.value_or(static_cast<std::uint32_t>(packed.size()))));
    auto& bytes = out.GetVector();
    bytes.insert(bytes.end(), packed.begin(), packed.end());
    return bytes;
}

bool CVxbWriter::Save(const VxbImage& image, const std::string& hostPath, const VxbHeader& header) {
    return WriteHostFile(hostPath, Build(image, header));
}

std::vector<std::uint8_t> BuildDebugInfoHead(std::int32_t keyCode, std::int32_t version) {
    fileimage::CFileImageMaker out;
    out.WriteStringBody("JDBG");
    out.WriteInt(version);
    out.WriteStringBody("KEYC");
    out.WriteInt(keyCode);
    return out.GetVector();
}

}  // namespace testsupport
