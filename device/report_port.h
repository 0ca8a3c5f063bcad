// What the link's writer writes through: the open device, or in tests a fake of it. Plain
// declarations: no platform calls.
#pragma once

#include <cstddef>
#include <cstdint>

// One report at a time, each with the port's own write time-out, and a stop that ends a write
// in progress (and every later one) at once.
class ReportPort {
 public:
  ReportPort() = default;
  ReportPort(const ReportPort&) = delete;
  ReportPort& operator=(const ReportPort&) = delete;
  virtual ~ReportPort() = default;

  // The number of bytes written, 0 when the write failed, timed out or was stopped.
  virtual int Write(const std::uint8_t* payload, std::size_t length) = 0;
  virtual void RequestStop() = 0;
};
