#pragma once

// Each stored record's fields are listed once, in encodeRecord (keys in sorted order, as a QJsonObject keeps
// them) and decodeRecord (which fills a default record); both serve the records' QJsonObject form (toJson,
// fromJson) and the profile file's fast text form (ProfileFile.cpp). A record's .cpp defines them and
// instantiates them for both forms with VELLPORT_JSON_RECORD.

#include "JsonDecoding.h"
#include "JsonTape.h"
#include "JsonWriters.h"

struct DMGDesignConfig;
struct GitHubReleaseConfig;
struct NotarizationConfig;
struct ProjectProfile;
struct ReleaseManifest;
struct ReleaseNotOnWebsite;
struct SparkleConfig;
struct UnfinishedGitHubRelease;
struct WebDeployConfig;
struct WebsitePublication;

#define VELLPORT_JSON_RECORD_DECLARATIONS(Record)                                                                  \
    template<typename Writer> void encodeRecord(Writer &json, const Record &record);                              \
    template<typename Reader> void decodeRecord(const Reader &reader, Record &record);

VELLPORT_JSON_RECORD_DECLARATIONS(DMGDesignConfig)
VELLPORT_JSON_RECORD_DECLARATIONS(GitHubReleaseConfig)
VELLPORT_JSON_RECORD_DECLARATIONS(NotarizationConfig)
VELLPORT_JSON_RECORD_DECLARATIONS(ProjectProfile)
VELLPORT_JSON_RECORD_DECLARATIONS(ReleaseManifest)
VELLPORT_JSON_RECORD_DECLARATIONS(ReleaseNotOnWebsite)
VELLPORT_JSON_RECORD_DECLARATIONS(SparkleConfig)
VELLPORT_JSON_RECORD_DECLARATIONS(UnfinishedGitHubRelease)
VELLPORT_JSON_RECORD_DECLARATIONS(WebDeployConfig)
VELLPORT_JSON_RECORD_DECLARATIONS(WebsitePublication)

// The record read by a reader of either form.
template<typename Record, typename Reader> Record decodedRecord(const Reader &reader)
{
    Record record;
    decodeRecord(reader, record);
    return record;
}

#define VELLPORT_JSON_RECORD(Record)                                                                               \
    template void encodeRecord<JsonObjectWriter>(JsonObjectWriter &, const Record &);                              \
    template void encodeRecord<JsonTextWriter>(JsonTextWriter &, const Record &);                                  \
    template void decodeRecord<JsonRecordReader>(const JsonRecordReader &, Record &);                              \
    template void decodeRecord<JsonTapeRecordReader>(const JsonTapeRecordReader &, Record &);
