// Which member of a 3MF package holds its model, for the fast path
// (model/plain_3mf_reader.h), when the package's bookkeeping is of the
// plain kind that lib3mf 1.8.1 reads without a question.
//
// lib3mf refuses a package whose "[Content_Types].xml" declares no content
// type for relationships or for the model, whose "_rels/.rels" is not a
// plain set of relationships, and one with a thumbnail relationship to a
// missing member; and it reads the model part's own relationships
// (textures, other model parts). So the fast path takes only a package
// with both bookkeeping parts well formed and sound, the model's content
// type declared for its very name or extension, exactly one model
// relationship, every other relationship pointing to a member that reads
// back sound, and no relationships of the model part.
#pragma once

#include <string_view>
#include <vector>

#include "model/zip_members.h"

// The model part; null when the package is not plain (see above).
const ZipMember* FindPlainModelPart(std::string_view archive, const std::vector<ZipMember>& members);
