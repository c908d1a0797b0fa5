// platform/record.h - the capture-and-replay record of the application's run.
//
// There is a record only while ZYNHOST_RECORD names one: "capture:FILE" stores
// each level into FILE as it is stored, "replay:FILE" reads FILE once.
#ifndef ZYNIMMQXRBASESERVICES_PLATFORM_RECORD_H
#define ZYNIMMQXRBASESERVICES_PLATFORM_RECORD_H

#include "platform/host_export.h"

class ZYNHOST_API ZYNRecord {
 public:
  // The record of the current run, or null; borrowed.
  static ZYNRecord* GetMain();

  int IsCapture() const;
  int IsReplay() const;
  // Stores `level` under `name` (capture only; ignored otherwise).
  void SetSoftwareRecordLevel(char* name, int level);
  // Writes the level stored under `name` through `level` and returns 0; returns
  // -1 and leaves *level as it was when the run stored none under that name.
  int GetSoftwareRecordLevel(char* name, int* level);

  ZYNRecord(const ZYNRecord&) = delete;
  ZYNRecord& operator=(const ZYNRecord&) = delete;

 protected:
  ZYNRecord() = default;
  ~ZYNRecord() = default;
};

#endif  // ZYNIMMQXRBASESERVICES_PLATFORM_RECORD_H
