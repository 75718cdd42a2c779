# Protocol buffer module of compute_sql.proto (package compute_sql, proto3): the SQL worker configuration and the
# table schema it carries. The bytes below are the serialized FileDescriptorProto that protoc writes for the file.
#
# The file is registered in a descriptor pool created here, not in the default pool: the default pool of the
# environment may already hold another file named "compute_sql.proto", which would make the registration fail.
"""Message classes of compute_sql.proto, built from a descriptor pool of their own."""
from google.protobuf import descriptor_pool as _descriptor_pool
from google.protobuf.internal import builder as _builder

_POOL = _descriptor_pool.DescriptorPool()

DESCRIPTOR = _POOL.AddSerializedFile(
    b'\n\x11compute_sql.proto\x12\x0bcompute_sql"\xbc\x01\n\x16SqlWorkerConfiguration\x12F\n\nvalidation\x18\x01 \x01'
    b'(\x0b2$.compute_sql.ValidationConfigurationH\x00R\nvalidation\x12I\n\x0bcomputation\x18\x02 \x01(\x0b2%.compute'
    b'_sql.ComputationConfigurationH\x00R\x0bcomputationB\x0f\n\rconfiguration"U\n\x17ValidationConfiguration\x12:\n'
    b'\x0btableSchema\x18\x01 \x01(\x0b2\x18.compute_sql.TableSchemaR\x0btableSchema"K\n\x0bTableSchema\x12<\n\x0cnam'
    b'edColumns\x18\x01 \x03(\x0b2\x18.compute_sql.NamedColumnR\x0cnamedColumns"h\n\x0bNamedColumn\x12\x17\n\x04name'
    b'\x18\x01 \x01(\tH\x00R\x04name\x88\x01\x01\x127\n\ncolumnType\x18\x02 \x01(\x0b2\x17.compute_sql.ColumnTypeR\nc'
    b'olumnTypeB\x07\n\x05_name"j\n\nColumnType\x12@\n\rprimitiveType\x18\x01 \x01(\x0e2\x1a.compute_sql.PrimitiveTyp'
    b'eR\rprimitiveType\x12\x1a\n\x08nullable\x18\x02 \x01(\x08R\x08nullable"\xa0\x02\n\x18ComputationConfiguration'
    b'\x12"\n\x0csqlStatement\x18\x01 \x01(\tR\x0csqlStatement\x12F\n\x0fprivacySettings\x18\x02 \x01(\x0b2\x1c.compu'
    b'te_sql.PrivacySettingsR\x0fprivacySettings\x129\n\x0bconstraints\x18\x03 \x03(\x0b2\x17.compute_sql.ConstraintR'
    b'\x0bconstraints\x12]\n\x17tableDependencyMappings\x18\x04 \x03(\x0b2#.compute_sql.TableDependencyMappingR\x17ta'
    b'bleDependencyMappings"K\n\x0fPrivacySettings\x128\n\x17minAggregationGroupSize\x18\x01 \x01(\x03R\x17minAggrega'
    b'tionGroupSize".\n\nConstraint\x12 \n\x0bdescription\x18\x01 \x01(\tR\x0bdescription"N\n\x16TableDependencyMappi'
    b'ng\x12\x14\n\x05table\x18\x01 \x01(\tR\x05table\x12\x1e\n\ndependency\x18\x02 \x01(\tR\ndependency*3\n\rPrimiti'
    b'veType\x12\t\n\x05INT64\x10\x00\x12\n\n\x06STRING\x10\x01\x12\x0b\n\x07FLOAT64\x10\x02b\x06proto3')
_builder.BuildMessageAndEnumDescriptors(DESCRIPTOR, globals())
_builder.BuildTopDescriptorsAndMessages(DESCRIPTOR, "compute_sql_pb2", globals())
